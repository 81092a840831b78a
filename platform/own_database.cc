#include "platform/own_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace gallery::platform {
namespace {

enum class Opened { kReady, kUnusable, kBusy, kFailed };

// Two processes making the file at once: the one that SQLite turns away to avoid a deadlock
// (switching a new file to WAL, it gets SQLITE_BUSY without waiting) tries again, a little later
// each time, for about two seconds in all.
constexpr int kBusyTries = 20;

Opened Prepare(sqlite3* db, const DatabaseKind& kind) {
  sqlite3_busy_timeout(db, 5000);
  const auto failed = [db] {
    const int code = sqlite3_errcode(db);
    Run(db, "ROLLBACK");
    return DatabaseDamaged(code) ? Opened::kUnusable : Opened::kFailed;
  };
  // WAL before anything is written, and no flush while the file is judged or made: a new file is
  // made without waiting for the disk. A power loss meanwhile leaves at worst a damaged file,
  // which the next start sets aside.
  if (!Run(db, "PRAGMA synchronous=OFF") || !Run(db, "PRAGMA journal_mode=WAL")) {
    return sqlite3_errcode(db) == SQLITE_BUSY ? Opened::kBusy : failed();
  }
  // What the file holds is judged under the write lock, so that two processes starting at once
  // see it either not made or made whole.
  if (!Run(db, "BEGIN IMMEDIATE")) return failed();
  const std::optional<std::int64_t> application = SingleValue(db, "PRAGMA application_id");
  const std::optional<std::int64_t> schema = SingleValue(db, "PRAGMA user_version");
  const std::optional<std::int64_t> tables = SingleValue(db, "SELECT count(*) FROM sqlite_master");
  if (!application || !schema || !tables) return failed();
  if (*application != kind.applicationId || *schema != kind.schemaVersion) {
    if (*application != 0 || *tables != 0) {
      Run(db, "ROLLBACK");
      return Opened::kUnusable;  // another program's file, or another version's
    }
    const std::string pragmas = "PRAGMA application_id=" + std::to_string(kind.applicationId) +
                                "; PRAGMA user_version=" + std::to_string(kind.schemaVersion) + ";";
    if (!Run(db, kind.schema) || !Run(db, pragmas.c_str())) return failed();
  }
  // From now on a commit survives a crash of the program, and a power loss costs at most the
  // last commits.
  if (!Run(db, "COMMIT") || !Run(db, "PRAGMA synchronous=NORMAL")) return failed();
  return Opened::kReady;
}

}  // namespace

bool MakePrivateFolder(const std::string& path) {
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder.front() != '/') return false;
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    if (mkdir(folder.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    return false;
  }
  return (info.st_mode & 0777) == 0700 || chmod(folder.c_str(), 0700) == 0;
}

sqlite3* OpenOwnDatabase(const std::string& path, const DatabaseKind& kind) {
  for (int attempt = 0, busy = 0; attempt < 2;) {
    // Made here first so that it is the user's alone; SQLite gives its -wal and -shm that mode.
    if (const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) close(fd);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      sqlite3_close_v2(db);
      return nullptr;
    }
    switch (Prepare(db, kind)) {
      case Opened::kReady:
        return db;
      case Opened::kBusy:
        sqlite3_close_v2(db);
        if (++busy == kBusyTries) return nullptr;
        sqlite3_sleep(10 * busy);
        break;
      case Opened::kFailed:
        // Not set aside: another process may be using a file that is sound.
        sqlite3_close_v2(db);
        return nullptr;
      case Opened::kUnusable:
        SetAsideDatabase(db, path);
        ++attempt;
        break;
    }
  }
  return nullptr;
}

bool DatabaseDamaged(int result) { return result == SQLITE_CORRUPT || result == SQLITE_NOTADB; }

void SetAsideDatabase(sqlite3* db, const std::string& path) {
  sqlite3_close_v2(db);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string from = path + suffix;
    const std::string to = path + ".set-aside" + suffix;
    if (std::rename(from.c_str(), to.c_str()) != 0) unlink(to.c_str());
  }
}

bool Run(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<std::int64_t> SingleValue(sqlite3* db, const char* sql) {
  Statement statement(db, sql);
  if (statement.Step() != SQLITE_ROW) return std::nullopt;
  return statement.Int(0);
}

Statement::Statement(sqlite3* db, const char* sql) {
  result_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::ok() const { return stmt_ != nullptr; }

Statement& Statement::Bind(int index, std::int64_t value) {
  if (stmt_) sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  if (stmt_) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
  if (stmt_) {
    sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  return *this;
}

Statement& Statement::BindNull(int index) {
  if (stmt_) sqlite3_bind_null(stmt_, index);
  return *this;
}

void Statement::Reset() {
  if (stmt_) sqlite3_reset(stmt_);
}

int Statement::Step() {
  if (!stmt_) return result_ == SQLITE_OK ? SQLITE_MISUSE : result_;
  result_ = sqlite3_step(stmt_);
  return result_;
}

std::int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::Null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::string Statement::Bytes(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  const int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size))
              : std::string();
}

}  // namespace gallery::platform
