/*
 * Pins down the byte layout of the two-record configuration file and what ConfigFile does with
 * good, short and random bytes. The expected installation defaults are spelled out at literal
 * offsets, so a field that moves in the header makes a comparison fail. The files live in a
 * MemFileEnv, which lets a test set the exact contents, load them and compare every byte again.
 * One test goes through RecordFiles instead, to show that a single record can be rewritten in
 * place.
 */
#include "formats/config_file.h"

#include <gtest/gtest.h>

#include <set>

#include "qmlib/os/mem_file_env.h"
#include "qmlib/os/run_time_error.h"

namespace qm {
using namespace std::string_literals;
namespace {

constexpr const char* kPath = "/h/QM.SYS";

// Walks the fields in table order with `next` as the first byte not yet covered: a gap or an
// overlap shows as an offset that differs from it, and a table that is too short or too long as a
// final value other than the record length. Names must be unique within one record only, as the
// set is made anew for each format.
TEST(ConfigFileTest, FieldsTileBothRecords) {
  for (const RecordFormat& format : {kConfigRecord1Format, kConfigRecord2Format}) {
    int next = 0;
    std::set<std::string_view> names;
    for (const Field& f : format.fields) {
      EXPECT_EQ(f.offset, next) << format.kind << " " << f.name;
      EXPECT_TRUE(names.insert(f.name).second) << f.name;
      next = f.offset + f.width;
    }
    EXPECT_EQ(next, kConfigRecordLength) << format.kind;
  }
}

struct Bytes {
  int offset;
  std::string bytes;
};

// Starts from a record of zeros, so a byte that no part covers is expected to be 0; a later part
// overwrites an earlier one where they overlap.
ConfigFile::Record Expected(std::initializer_list<Bytes> parts) {
  ConfigFile::Record r{};
  for (const Bytes& p : parts)
    for (size_t i = 0; i < p.bytes.size(); ++i) r[static_cast<size_t>(p.offset) + i] = static_cast<uint8_t>(p.bytes[i]);
  return r;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

// Every byte of both records, unused bytes (0) included.
TEST(ConfigFileTest, InstallationDefaultsAreByteExact) {
  // Thirty switches, one character each: number 9 is the blank and number 10 the first X after it,
  // which the accessor checks below rely on.
  const std::string switches = std::string(8, 'X') + " " + std::string(21, 'X');
  const std::string message = "Backup your data before exiting Quillmark";
  auto record1 = [&](const std::string& colours) {
    // The byte at 0 is the length of the message, 0x29 = 41 characters, while the text itself is
    // padded to 80. Each path takes 20 bytes, so the 6 characters of the program path need 14
    // blanks and the next path starts at 645.
    return Expected({
        {0, "\x29"},
        {1, message + Blanks(80 - message.size())},
        {300, "\x02"},
        {625, "C:\\QM\\" + Blanks(14)},
        {645, "C:\\QM\\DATA\\" + Blanks(9)},
        {673, switches},
        {703, "??"},
        {705, "\x01"},
        {726, "\x01\x42\x33N\x02"},
        {731, std::string(1, '\0') + "1231"},
        {736, "BACKUP *.* A:" + Blanks(17)},
        {766, Blanks(30)},
        {796, "RESTORE A: *.*" + Blanks(16)},
        {826, Blanks(30)},
        {856, colours},
    });
  };
  // The log-off batch is ten lines of 30 bytes: two with text, then 240 blanks for the other
  // eight, which brings the next field to offset 300.
  const ConfigFile::Record record2 = Expected({
      {0, "echo on" + Blanks(23) + "Rem Quillmark Signed Off" + Blanks(6) + Blanks(240)},
      {300, "\x02\x28   LPT1 NNL\x01L"},
      {319, "\x10   NN"},
  });

  const ConfigFile colour = ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\");
  // The s suffix keeps the whole literal of ten bytes; as a plain C string it would end at the
  // first \x00, after one colour.
  EXPECT_EQ(colour.record1, record1("\x0B\x00\x0F\x0B\x00\x0F\x04\x00\x0E\x0B"s));
  EXPECT_EQ(colour.record2, record2);
  const ConfigFile mono = ConfigFile::InstallationDefaults(false, "C:\\QM\\", "C:\\QM\\DATA\\");
  EXPECT_EQ(mono.record1, record1("\x07\x00\x07\x07\x00\x07\x04\x00\x0C\x0F"s));
  EXPECT_EQ(mono.record2, record2);

  // The same values through the typed accessors.
  EXPECT_EQ(colour.LogOffMessage(), message);
  EXPECT_EQ(colour.ProgramPath(), "C:\\QM\\");
  EXPECT_EQ(colour.DataPath(), "C:\\QM\\DATA\\");
  EXPECT_EQ(colour.MenuSwitch(9), ' ');
  EXPECT_EQ(colour.MenuSwitch(10), 'X');
  EXPECT_EQ(colour.DefaultDesignation(), "??");
  EXPECT_EQ(colour.HorizontalTab(), 1);
  EXPECT_EQ(colour.LinesPerPage(), 66);
  EXPECT_EQ(colour.LastPrintLine(), 51);
  EXPECT_FALSE(colour.IncludeRunDate());
  EXPECT_EQ(colour.BackupCommand(1), "BACKUP *.* A:");
  EXPECT_EQ(colour.RestoreCommand(1), "RESTORE A: *.*");
  EXPECT_EQ(colour.Colour(4), 11);
  EXPECT_EQ(mono.Colour(9), 12);
  EXPECT_EQ(colour.LogOffBatchLine(2), "Rem Quillmark Signed Off");
  EXPECT_EQ(colour.PrinterDevice(), "LPT1");
  EXPECT_EQ(colour.MonitorType(), 1);
}

TEST(ConfigFileTest, WrittenFileIsTwoRecordsAndReadsBack) {
  MemFileEnv env;
  env.MakeDirectories("/h");
  ConfigFile c = ConfigFile::InstallationDefaults(true, "D:\\ACCT\\", "E:\\");
  c.record2[900] = 0xAB;  // a byte no field names passes through
  c.WriteAtomically(env, kPath);
  EXPECT_EQ(env.Contents(kPath).size(), 1952u);
  // Nothing may be left under the path with ".new" added once the write has returned.
  EXPECT_FALSE(env.Exists(std::string(kPath) + ".new"));

  const ConfigLoad loaded = ConfigFile::Load(env, kPath);
  ASSERT_EQ(loaded.state, ConfigState::kLoaded) << loaded.why;
  EXPECT_EQ(loaded.config.record1, c.record1);
  EXPECT_EQ(loaded.config.record2, c.record2);
}

TEST(ConfigFileTest, LoadTellsMissingEmptyAndDamagedFiles) {
  struct Case {
    const char* what;
    std::optional<size_t> size;  // nullopt: no file
    ConfigState state;
    const char* reason;
  } cases[] = {
      {"missing", std::nullopt, ConfigState::kMissing, ""},
      {"empty", 0, ConfigState::kEmpty, ""},
      {"one record", 976, ConfigState::kDamaged, "976 bytes; it must hold two records"},
      {"one byte short", 1951, ConfigState::kDamaged, "truncated"},
      {"one byte long", 1953, ConfigState::kDamaged, "1953 bytes"},
      {"three records", 2928, ConfigState::kDamaged, "2928 bytes"},
      // Paths that are no text: the installation would start on blank
      // paths and an empty register.
      {"random bytes of the right size", 1952, ConfigState::kDamaged, "is damaged: record 1: the "},
      // The bytes no check looks at pass through as they are.
      {"random bytes but for the texts", 1952, ConfigState::kLoaded, ""},
  };
  for (const Case& c : cases) {
    MemFileEnv env;
    std::vector<uint8_t> bytes;
    if (c.size) {
      // A fixed pattern instead of real random numbers, so a failure repeats exactly: byte 0 is 0,
      // byte 1 is 7919 >> 3 = 989, cut to 221.
      for (size_t i = 0; i < *c.size; ++i) bytes.push_back(static_cast<uint8_t>(i * 7919 >> 3));
      if (c.state == ConfigState::kLoaded) {
        const ConfigFile texts = ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\");
        // For the case that must load, default values replace the pattern in these four fields of
        // record 1 and in the printer device of record 2. Everything else stays as patterned and
        // must come back unchanged.
        for (const Field* field : {&config_fields::kProgramPath, &config_fields::kDataPath,
                                   &config_fields::kDefaultDesignation, &config_fields::kLogOffMessageLength})
          std::copy_n(texts.record1.begin() + field->offset, field->width, bytes.begin() + field->offset);
        std::copy_n(texts.record2.begin() + config_fields::kPrinterDevice.offset, config_fields::kPrinterDevice.width,
                    bytes.begin() + kConfigRecordLength + config_fields::kPrinterDevice.offset);
      }
      env.SetContents(kPath, bytes);
    }
    const ConfigLoad got = ConfigFile::Load(env, kPath);
    EXPECT_EQ(got.state, c.state) << c.what;
    // An empty reason is found in whatever text there is, so the cases without one put no demand
    // on the explanation.
    EXPECT_NE(got.why.find(c.reason), std::string::npos) << c.what << ": " << got.why;
    if (c.state == ConfigState::kDamaged) {
      EXPECT_NE(got.why.find(kPath), std::string::npos) << got.why;
    }
    if (c.state == ConfigState::kLoaded) {
      EXPECT_TRUE(std::equal(got.config.record1.begin(), got.config.record1.end(), bytes.begin()));
      EXPECT_TRUE(std::equal(got.config.record2.begin(), got.config.record2.end(), bytes.begin() + 976));
      // Whatever the bytes, the message never reads past its field.
      EXPECT_LE(got.config.LogOffMessage().size(), 80u);
    }
  }
  MemFileEnv env;
  // A directory stands where the file should be: that counts as damaged, not as missing.
  env.MakeDirectories(kPath);
  EXPECT_EQ(ConfigFile::Load(env, kPath).state, ConfigState::kDamaged);
}

TEST(ConfigFileTest, RecordsReadAndRewrittenInPlaceThroughTheRecordLayer) {
  MemFileEnv env;
  env.MakeDirectories("/h");
  DriveMap drives(env, "/h");
  const ConfigFile original = ConfigFile::InstallationDefaults(false, "C:\\QM\\", "C:\\QM\\DATA\\");
  original.WriteAtomically(env, kPath);

  RecordFiles files(drives, 0);
  files.OpenHostFile(1, kConfigRecordLength, kPath, OpenMode::kReadWriteCreate);
  EXPECT_EQ(files.RecordCount(1), 2);
  ConfigFile c;
  c.ReadRecords(files, 1);
  EXPECT_EQ(c.record1, original.record1);
  EXPECT_EQ(c.record2, original.record2);

  c.SetColour(10, 3);
  // The batch line changes in memory only. Comparing the whole file afterwards shows that writing
  // record 1 leaves the stored record 2 alone.
  c.SetLogOffBatchLine(3, "cls");  // record 2 changes too, but only record 1 is written
  c.WriteRecord(files, 1, 1);
  files.CloseDataFile(1);

  std::vector<uint8_t> expected(original.record1.begin(), original.record1.end());
  expected.insert(expected.end(), original.record2.begin(), original.record2.end());
  // Colour n is the byte 856 + n - 1, so colour 10 is at 865.
  expected[865] = 3;
  EXPECT_EQ(env.Contents(kPath), expected);

  // Opened with records of 128 bytes, the file cannot deliver records of 976, and reading must
  // throw instead of filling the configuration with wrong bytes.
  files.OpenHostFile(1, 128, kPath, OpenMode::kReadOnly);
  EXPECT_THROW(c.ReadRecords(files, 1), RunTimeError);
}

TEST(ConfigFileTest, SettersKeepTheFieldRules) {
  ConfigFile c = ConfigFile::InstallationDefaults(true, "C:\\QM\\", "C:\\QM\\DATA\\");
  c.SetLogOffMessage("Bye");
  EXPECT_EQ(c.record1[0], 3);
  EXPECT_EQ(c.LogOffMessage(), "Bye");
  EXPECT_EQ(c.record1[4], ' ');  // the rest of the old message is blanked
  // A text longer than its field is cut, and the length byte holds the 80 characters kept, not the
  // 100 given.
  c.SetLogOffMessage(std::string(100, 'm'));
  EXPECT_EQ(c.record1[0], 80);
  EXPECT_EQ(c.record1[81], 0);  // nothing written past the field
  // A stored length beyond the field, as a damaged file may hold, is limited to 80 when the
  // message is read.
  c.record1[0] = 200;
  EXPECT_EQ(c.LogOffMessage(), std::string(80, 'm'));

  c.SetDefaultDesignation("A");
  // The designation comes back with its padding, unlike the message and the paths.
  EXPECT_EQ(c.DefaultDesignation(), "A ");
  c.SetLogOffBatchLine(10, "exit");
  EXPECT_EQ(c.record2[270], 'e');
  EXPECT_EQ(c.record2[300], 2);  // screen mode untouched
  c.SetIncludeRunDate(true);
  EXPECT_EQ(c.record1[729], 'Y');
  c.SetCompressedCodes({15});
  EXPECT_EQ(c.record1[706], 15);
  EXPECT_EQ(c.record1[707], 0);
}

TEST(ConfigFileTest, UserFileNames) {
  EXPECT_EQ(ConfigFileNameForUser(5), "QM05.SYS");
  EXPECT_EQ(ConfigFileNameForUser(12), "QM12.SYS");
}

}  // namespace
}  // namespace qm
