// Run-time errors, the way every program of the suite reports a failure.
//
// There are no error codes between routines: a file, disk, lock, printer or
// arithmetic failure is thrown as a RunTimeError carrying the BASIC-style
// error number, and the program's error trap turns it into the
// retry / skip / abandon dialog at the operation that failed.
#pragma once

#include <stdexcept>
#include <string>

namespace qm {

// Error numbers the system raises itself.  Lock refusals use the library's
// own numbers (see lock_protocol.h).
enum ErrorNumber : int {
  kErrOverflow = 6,
  kErrBadFileNumber = 52,
  kErrBadRecordNumber = 63,
  kErrFileNotFound = 53,
  kErrFileAlreadyOpen = 55,
  kErrDeviceIO = 57,
  kErrFileAlreadyExists = 58,
  kErrDiskFull = 61,
  kErrInputPastEnd = 62,
  kErrBadFileName = 64,
  kErrPermissionDenied = 70,
  kErrPathNotFound = 76,
  kErrEndMarker = 201,
  kErrLogDamaged = 202,   // a posting log the data files cannot settle
  kErrFileDamaged = 203,  // a data file whose size or records cannot be what they claim
};

// The meaning of an error number in words, as the error dialog shows it.
std::string ErrorMeaning(int number);

class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(int number, std::string file, std::string detail = {});

  int number() const { return number_; }
  // The DOS file name the failing operation was working on ("" if none).
  const std::string& file() const { return file_; }
  const std::string& detail() const { return detail_; }

 private:
  int number_;
  std::string file_;
  std::string detail_;
};

}  // namespace qm
