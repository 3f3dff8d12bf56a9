/*
 * Puts a run-time error into words: the number is looked up as a fixed phrase, and the constructor
 * joins number, phrase, file and detail into the text that what() returns. The parts are also kept
 * separately, so a handler can act on the number without reading the text.
 */
#include "qmlib/os/run_time_error.h"

#include "qmlib/os/lock_protocol.h"

namespace qm {

std::string ErrorMeaning(int number) {
  switch (number) {
    case kErrOverflow:
      return "Overflow";
    case kErrBadFileNumber:
      return "Bad file number";
    case kErrFileNotFound:
      return "File not found";
    case kErrFileAlreadyOpen:
      return "File already open";
    case kErrDeviceIO:
      return "Device I/O error";
    case kErrFileAlreadyExists:
      return "File already exists";
    case kErrDiskFull:
      return "Disk full";
    case kErrInputPastEnd:
      return "Input past end";
    case kErrBadRecordNumber:
      return "Bad record number";
    case kErrBadFileName:
      return "Bad file name";
    case kErrPermissionDenied:
      return "Permission denied";
    case kErrPathNotFound:
      return "Path not found";
    case kErrEndMarker:
      return "Record begins with the end marker";
    case kErrLogDamaged:
      return "Posting log damaged";
    case kErrFileDamaged:
      return "Data file damaged";
    case kErrFileLocked:
      return "File is locked by another workstation";
    case kErrRecordLocked:
      return "Record is locked by another workstation";
    default:
      return "Unexpected error";
  }
}

// An empty file or detail is left out together with its punctuation: number 53 with file A.DAT and
// no detail gives "Error 53: File not found (A.DAT)".
static std::string Describe(int number, const std::string& file, const std::string& detail) {
  std::string text = "Error " + std::to_string(number) + ": " + ErrorMeaning(number);
  if (!file.empty()) text += " (" + file + ")";
  if (!detail.empty()) text += ": " + detail;
  return text;
}

// The base class is initialised first, so Describe reads file and detail before they are moved
// into the fields.
RunTimeError::RunTimeError(int number, std::string file, std::string detail)
    : std::runtime_error(Describe(number, file, detail)),
      number_(number),
      file_(std::move(file)),
      detail_(std::move(detail)) {}

}  // namespace qm
