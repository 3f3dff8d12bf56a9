// DOS file names on a Linux file system.
//
// Paths keep their DOS form everywhere the programs and the configuration
// see them ("C:\QM\DATA\CAB0387.GL1").  A drive letter maps to a directory
// through the text file QM_HOME/DRIVES, one "LETTER=DIRECTORY" a line; a
// letter without a line maps to QM_HOME/LETTER.  Resolving a name walks its
// components from the drive's directory, matching existing entries without
// regard to case (files copied from a DOS disk may be in either case) and
// keeping the name exactly as the program built it for anything new.  Each
// component is looked at as written first; only when it is not there is the
// directory searched for it in other letters: listed afresh, or through the
// listing the run keeps of it (directory_listing.h).  No resolved name may
// leave its drive's directory: "..", empty drive parts and links that point
// outside are refused with run-time error 64.
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "qmlib/os/directory_listing.h"
#include "qmlib/os/file_env.h"

namespace qm {

// The installation directory: QM_HOME, else $XDG_DATA_HOME/quillmark, else
// ~/.local/share/quillmark.
std::string InstallationHome();

// True when `part` may stand in a DOS file name: printable ASCII, none of
// the characters  " * + , / : ; < = > ? [ \ ] |  and not "." or "..".
// The CP437 characters above 127 are refused: as bytes they would make
// names on disk that are not UTF-8, and every name of the system passes
// here (designations, the utilities' names, each part Resolve walks).
bool IsValidDosNamePart(std::string_view part);

// True when `name` is one DOS file name as a user types it: a name of 1 to
// 8 characters and, after a ".", an extension of 1 to 3, each character a
// letter, a digit or one of  $ % ' - _ @ ~ ` ! ( ) { } ^ # &  (no blank, no
// second ".").
bool IsValidDosFileName(std::string_view name);

// DOS names compare without regard to case (ASCII letters).
bool EqualNoCase(std::string_view a, std::string_view b);

// "path" + "name" with exactly one backslash between them ("" path: name).
std::string JoinDosPath(std::string_view path, std::string_view name);

class DriveMap {
 public:
  // Reads home/DRIVES through env (a missing file maps every letter to
  // home/LETTER).  Relative directories in DRIVES are taken from home.
  DriveMap(FileEnv& env, std::string home);

  const std::string& home() const { return home_; }
  // The file interface for the drives' files: the env the map was made with,
  // through the run's directory listings, so that every file created,
  // renamed or deleted through it is in them at once.
  FileEnv& env() const { return *listings_; }
  // The directory a drive letter (A-Z, either case) maps to.
  std::string DriveDirectory(char letter) const;

  // The host path of a DOS name.  A name without a drive letter is on
  // drive C.  Throws RunTimeError(64) for a name that is not a valid DOS
  // name or would leave its drive's directory.  A name not there as written
  // is looked for in a fresh listing of its directory.
  std::string Resolve(std::string_view dosName) const { return Find(dosName).path; }

  // A name resolved, with what was at its host path when it was looked at
  // (kNone: nothing, in any letters the listing knows), so that a caller
  // asking whether a file is there needs no second look at it.
  struct Found {
    std::string path;
    FileEnv::Entry entry = FileEnv::Entry::kNone;
  };
  // Where a name not there as written is looked for in other letters: a
  // fresh listing of its directory, or the listing the run keeps of it,
  // read once a run and kept up to date with the run's own changes.  The
  // kept one is for a caller that looks up many names of one directory all
  // the run and whose usual answer is "not there" (the record-file layer:
  // marks, logs, next month's files); such a caller looks again with a
  // fresh listing before it reports "file not found" (dos_names.cpp).
  enum class Listing { kFresh, kKept };
  Found Find(std::string_view dosName, Listing listing = Listing::kFresh) const;

 private:
  // The canonical path of a drive's directory, found once it exists (each
  // resolved name is checked against it; copies of the map share it).
  std::string CanonicalRoot(char drive, const std::string& root) const;
  struct CanonicalRoots {
    std::mutex lock;
    std::array<std::string, 26> roots;
  };

  FileEnv& env_;
  // Shared by copies of the map, as the canonical roots are: one run, one
  // set of listings.
  std::shared_ptr<DirectoryListings> listings_ = std::make_shared<DirectoryListings>(env_);
  std::string home_;
  std::array<std::string, 26> drives_;
  std::shared_ptr<CanonicalRoots> canonicalRoots_ = std::make_shared<CanonicalRoots>();
};

}  // namespace qm
