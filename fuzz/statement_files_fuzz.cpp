// Any bytes as a report line, a field record, a chart change record or the
// configuration file QM.SYS (the first byte chooses): every reader, the
// report line's own check, and the configuration's load.
#include <string>

#include "chartmaint/change_log.h"
#include "formats/config_file.h"
#include "formats/field_file.h"
#include "formats/report_file.h"
#include "fuzz/fuzz_file.h"

using qm::fuzz::Check;

// The first byte modulo 4 picks a reader and the remaining bytes are its input: a byte of 6 gives
// 2, the change records. Report lines and field records are decoded straight from memory, change
// records go through the record-file layer, and the configuration loads from an in-memory file.
// Most results are discarded, since decoding has only to finish on any bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t* bytes = data + 1;
  const size_t n = size - 1;
  switch (data[0] % 4) {
    case 0:
      // From gets a bare pointer without a length, so the loop stops before a partial record at
      // the end.
      for (size_t at = 0; at + qm::kReportLineRecordLength <= n; at += qm::kReportLineRecordLength) {
        const qm::ReportLineRecord line = qm::ReportLineRecord::From(bytes + at);
        (void)qm::ReportLineProblem(line, std::nullopt);
        (void)qm::ReportLineProblem(line, 3);
        (void)qm::ReportLineTypeName(line.Level());
        (void)qm::HeadingLineText(line.Description(), "03/15/87");
        (void)line.DataHalf(1);
        (void)line.DataHalf(2);
        (void)(line.Amount1() + line.Amount2());
      }
      break;
    case 1:
      for (size_t at = 0; at + qm::kFieldRecordLength <= n; at += qm::kFieldRecordLength) {
        const qm::FieldRecord field = qm::FieldRecord::From(bytes + at);
        for (int c = 1; c <= 4; ++c) {
          (void)qm::PictureProper(field.Format(c));
          (void)qm::RightAlignedPicture(field.Format(c));
          (void)field.Tab(c);
        }
      }
      break;
    case 2:
      // ReadFile absorbs a run-time error, so refusing damaged bytes is accepted here.
      qm::fuzz::ReadFile(bytes, n, [](qm::RecordFiles& files, size_t) {
        files.OpenDataFile(1, qm::kChangeRecordLength, "C:\\D\\", "F", qm::LockMode::kShared);
        for (const qm::ChangeRecord& c : qm::ChangesOfPeriod(files, 1, "0387")) {
          Check(c.Get(qm::change_fields::kPeriod) == "0387");
          (void)c.Workstation();
        }
      });
      break;
    default: {
      qm::MemFileEnv env;
      env.SetContents("/h/QM.SYS", std::vector<uint8_t>(bytes, bytes + n));
      // Nothing here catches exceptions: Load has to report bad bytes through its state, as a
      // throw would end the process.
      const qm::ConfigLoad load = qm::ConfigFile::Load(env, "/h/QM.SYS");
      if (load.state == qm::ConfigState::kLoaded) {
        (void)load.config.DataPath();
        (void)load.config.ProgramPath();
      }
      break;
    }
  }
  return 0;
}
