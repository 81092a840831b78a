#pragma once

// The program's own SQLite files (the disk cache's index, the record of saved pictures): opened or
// made with the schema they need, the user's alone (0600), in WAL mode so that several processes
// of the program use them at once. A file that is damaged, or that another program or another
// version wrote, is set aside (PATH.set-aside, replacing what was set aside before) and a new one
// made: never a crash, never a refusal to start. Plus a small prepared-statement wrapper.
//
//   sqlite3* db = OpenOwnDatabase("/home/ann/.cache/x/index.db", {0x47424331, 1, "CREATE ..."});

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace gallery::platform {

struct DatabaseKind {
  int applicationId;   // PRAGMA application_id: tells the program's file from any other
  int schemaVersion;   // PRAGMA user_version
  const char* schema;  // the statements that make a new file's tables
};

// Makes the folder at path (absolute, "/" at its end or not) and every missing folder above it
// (0700, as the XDG base directories ask), and makes the last one the user's alone: it must be
// the user's own, and is given mode 0700. False when that cannot be.
// MakePrivateFolder("/home/ann/.cache/gallery-browser/bodies/").
[[nodiscard]] bool MakePrivateFolder(const std::string& path);

// The database at path, made when new; null when it cannot be opened or made (no access, a full
// disk, a lock held past the busy timeout). Close it with sqlite3_close_v2.
[[nodiscard]] sqlite3* OpenOwnDatabase(const std::string& path, const DatabaseKind& kind);

// Whether a SQLite result says the file is damaged or no database.
[[nodiscard]] bool DatabaseDamaged(int result);

// Closes db and moves the file at path and its journal aside.
void SetAsideDatabase(sqlite3* db, const std::string& path);

// Runs statements that return no rows; whether they all succeeded.
bool Run(sqlite3* db, const char* sql);

// The first column of the first row sql gives.
[[nodiscard]] std::optional<std::int64_t> SingleValue(sqlite3* db, const char* sql);

// One prepared statement, finalized when it goes. A statement that failed to prepare steps to
// its failure.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  [[nodiscard]] bool ok() const;
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, std::string_view bytes);
  Statement& BindNull(int index);
  void Reset();
  // SQLITE_ROW, SQLITE_DONE, or the failure.
  int Step();
  [[nodiscard]] std::int64_t Int(int column) const;
  [[nodiscard]] bool Null(int column) const;
  [[nodiscard]] std::string Bytes(int column) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int result_ = 0;
};

}  // namespace gallery::platform
