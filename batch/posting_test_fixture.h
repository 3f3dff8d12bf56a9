// A client with a ledger, payables and payroll files and a batch, on an
// in-memory file system, and the frame to post it with.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/batch_context.h"
#include "formats/batch_file.h"
#include "formats/client_control.h"
#include "formats/ledger_test_util.h"
#include "formats/payroll_files.h"
#include "frame/frame.h"
#include "frame/in_process_frame.h"
#include "frame/test_client.h"
#include "qmlib/os/fault_file_env.h"
#include "qmlib/os/mem_file_env.h"
#include "qmlib/screen/keys.h"
#include "qmlib/screen/scripted_terminal.h"

namespace qm {

// Lays out on an in-memory file system the files that a posting run works on, and reads them back
// afterwards. The constructor writes the ledger, the client control file, the vendor and employee
// files and the payroll codes; Batch then writes the lines to be posted, built with TestLine.
// Start makes a frame over those files and resets the context, and File, Line and Account read
// from the same env, so what they return is what the files hold at that moment. TestLine's date
// falls in March 1987, the period Start chooses.
inline BatchLine TestLine(int source, const std::string& description, const std::string& account, double amount,
                          double reference = 0) {
  BatchLine line = BatchLine::Blank();
  line.SetSource(source);
  line.SetEntryDate("03/15/87");
  line.SetReference(reference);
  line.SetDescription(description);
  line.SetLineAccount(account);
  line.SetAmount(amount);
  return line;
}

class PostingFixture {
 public:
  static constexpr const char* kData = "/h/C/QM/DATA/";

  PostingFixture() {
    env.MakeDirectories("/h/C/QM/DATA");
    env.MakeDirectories("/h/S");
    // The balances sum to zero (5000 - 1000 - 4000), so a balanced batch must leave the chart
    // balanced. The header is record 1, which puts account 1000 in record 2 and account 6100 in
    // record 7.
    env.SetContents(std::string(kData) + "CAB0387.GL1", LedgerBytes(MakeHeader("Acme Supply"),
                                                                    {{"1000", "Cash in bank", 5000},
                                                                     {"2000", "Accounts payable", -1000},
                                                                     {"2100", "Withholding payable", 0},
                                                                     {"3000", "Capital", -4000},
                                                                     {"6000", "Wages", 0},
                                                                     {"6100", "Office supplies", 0}},
                                                                    3));
    ClientRecord client = ClientRecord::Blank();
    client.SetDesignation("AB");
    client.Set(client_fields::kClientName, "Acme Supply");
    ClientRecord placeholder = client;
    placeholder.SetDesignation("  ");
    // The record with the blank designation comes first and AB second, so client AB is not found
    // at the start of the file.
    std::vector<uint8_t> control(2 * kClientRecordLength);
    placeholder.To(control.data());
    client.To(control.data() + kClientRecordLength);
    env.SetContents("/h/C/QM/CONTROL.GL0", control);
    People("CAB87.AP1", kVendorRecordLength, payroll_fields::kVendorNumber, payroll_fields::kVendorName, {12, 40});
    People("CAB87.PR1", kEmployeeRecordLength, payroll_fields::kEmployeeNumber, payroll_fields::kEmployeeName, {7, 9});
    env.SetContents(std::string(kData) + "CAB87.PR2", std::vector<uint8_t>(2 * kEarningsRecordLength, 0));
    env.SetContents(std::string(kData) + "CAB87.PR5", std::vector<uint8_t>(2 * kDeductionRecordLength, 0));
    std::vector<uint8_t> codes(20 * kPayrollCodeRecordLength, ' ');
    // Code c stands at (c - 1) records from the start. Code 1 is charged to 6000 and the other
    // nineteen to 2100, both accounts of the ledger above.
    for (int c = 1; c <= 20; ++c) {
      uint8_t* r = codes.data() + (c - 1) * kPayrollCodeRecordLength;
      r[0] = 1;
      PutField(r, payroll_fields::kEDName, "Code " + std::to_string(c));
      PutField(r, payroll_fields::kEDAccount, c == 1 ? "6000" : "2100");
      r[31] = static_cast<uint8_t>(c == 8 ? 'A' : 'B');
    }
    env.SetContents(std::string(kData) + "CAB.PR0", codes);
  }

  void People(const std::string& name, int length, const Field& number, const Field& nameField,
              std::initializer_list<int> numbers) {
    std::vector<uint8_t> bytes;
    for (const int n : numbers) {
      std::vector<uint8_t> record(static_cast<size_t>(length), ' ');
      PutInt16(record.data() + number.offset, n);
      PutField(record.data(), nameField, "Person " + std::to_string(n));
      // The record length tells vendors from employees. These fields need real zeros: the blanks
      // that fill the record would read as 8224 (hex 2020) in a 16-bit count.
      if (length == kVendorRecordLength) {
        PutMbfField(record.data(), payroll_fields::kVendorPaid, 0);
        PutInt16(record.data() + payroll_fields::kVendorPostings.offset, 0);
      }
      bytes.insert(bytes.end(), record.begin(), record.end());
    }
    env.SetContents(std::string(kData) + name, bytes);
  }

  void Batch(const std::vector<BatchLine>& lines) {
    std::vector<uint8_t> bytes;
    for (const BatchLine& l : lines) bytes.insert(bytes.end(), l.bytes.begin(), l.bytes.end());
    // The end record is two bytes of 253 and 58 zeros, 60 bytes in all, the same step by which
    // Line counts.
    bytes.push_back(253);
    bytes.push_back(253);
    bytes.resize(bytes.size() + 58, 0);
    env.SetContents(std::string(kData) + "CAB.GL6", bytes);
  }

  // A frame for the client AB in March 1987, typing `keys`, on `files`.
  // `screenFile`: where the screens the program waits on go (none if empty).
  Frame& Start(FileEnv& on, const std::string& keys, int shareMode = 0, const std::string& screenFile = "") {
    rig = std::make_unique<FrameRig>(on, env, "/h", "/h/S/S1.SES");
    Frame& f = rig->Start(keys, screenFile);
    ChooseTestClient(f, shareMode);
    // Limits and category kinds left by an earlier Start must not carry over into this one.
    context = BatchContext{};
    context.payroll.WageLimit = 7000;
    for (size_t k = 1; k <= 26; ++k) context.payroll.CategoryKind[k] = k == 1 ? 'E' : 'D';
    return f;
  }

  std::vector<uint8_t> File(const std::string& name) const { return env.Contents(std::string(kData) + name); }
  BatchLine Line(int n) const { return BatchLine::From(File("CAB.GL6").data() + (n - 1) * 60); }
  // Records count from 1 and the header takes the first, so Account(2), at byte 128, is Cash. The
  // record must exist in the file.
  AccountRecord Account(int r) const { return AccountRecord::From(File("CAB0387.GL1").data() + (r - 1) * 128); }

  // Declared before rig, so it is destroyed after the rig that was built on it.
  MemFileEnv env;
  BatchContext context;
  std::unique_ptr<FrameRig> rig;
};

}  // namespace qm
