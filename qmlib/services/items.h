// The configuration items the library serves (read with ItemText/ItemValue,
// stored with StoreItem).  Items 1-28 are the ones the programs have always
// used; 29-32 carry further configuration values that the library itself
// needs (QM sets them from QM.SYS).
#pragma once

namespace qm::items {

constexpr int kDesignation = 1;
constexpr int kCompanyName = 2;
constexpr int kProgramName = 3;
constexpr int kProgramVersion = 4;
constexpr int kMenuIdentity = 5;
constexpr int kSystemDate = 7;
constexpr int kPeriodRecord = 8;
constexpr int kNextProgram = 9;
constexpr int kMenuProgram = 10;
constexpr int kColoursChanged = 11;
constexpr int kStatus = 13;  // 66 while the library is present
constexpr int kPaths = 16;   // sub-code 0 program/system path, 1 data path
constexpr int kHorizontalTab = 20;
constexpr int kLinesPerPage = 21;
constexpr int kLastPrintLine = 22;
constexpr int kStartMark = 26;  // " 0" stored by every program at start-up, for the suite's other modules
constexpr int kNetworkUser = 28;
constexpr int kRunInfo = 29;            // "Y": reports carry run date, time and user number
constexpr int kSystemBell = 30;         // "0" no bell, "1" beep, "2" the bell character
constexpr int kLogOffMessage = 31;      // shown when the user leaves the suite
constexpr int kPrinterDevice = 32;      // the configuration's printer device name ("LPT1")
constexpr int kCommandBatchStamp = 33;  // CRC of the NEXTCMD.BAT this session wrote, as hex text

}  // namespace qm::items
