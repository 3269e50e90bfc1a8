#ifndef TESTS_TEST_SUPPORT_H_
#define TESTS_TEST_SUPPORT_H_

// Helpers of the integration tests: running a built program, host files, and
// reading a prefix the way a user would look at it.

#include <map>
#include <string>
#include <vector>

namespace tests {

// The source tree and the build folder (SETUP_BUILD_DIR in the environment
// wins over the one this test was built in).
std::string SourceDir();
std::string BuildDir();

struct RunResult {
  int exit_code = -1;  // -1: killed (by a signal or the time limit)
  std::string out, err;
};

// Runs `argv` with `input` on its standard input, the environment changed by
// `env` (an empty value removes the variable), and kills it after
// `timeout_seconds`.
RunResult Run(const std::vector<std::string>& argv, const std::string& input,
              const std::map<std::string, std::string>& env, int timeout_seconds = 120);

// The same with standard output on a terminal `columns` wide (standard input
// and error stay pipes), as a person at a terminal who pipes the answers in
// sees it; `out` holds the bytes written to the terminal.
RunResult RunInTerminal(const std::vector<std::string>& argv, const std::string& input,
                        const std::map<std::string, std::string>& env, int columns);

// ASCII letters in lower case, as host names are compared here.
std::string Lower(std::string s);

std::string ReadFile(const std::string& host_path);
void WriteFile(const std::string& host_path, const std::string& bytes);  // makes parent folders
bool Exists(const std::string& host_path);

// Every file below `folder`, as relative paths with '/' between names.
std::vector<std::string> FilesBelow(const std::string& folder);

// The host path of the Windows path `path` ("C:\dir\file") in the prefix
// `prefix`, each name found regardless of letter case; names that do not
// exist are kept as written. Only drive C: is served.
std::string HostPathIn(const std::string& prefix, const std::string& path);

// Lays out the prefix `prefix` as the program makes one before its first
// write (folders, drive links and fresh hives), nothing installed.
void LayOutPrefix(const std::string& prefix);

// A value of a hive file in Wine's text format ("system.reg"): the REG_SZ
// `value` of `key` (any letter case, written with single backslashes), with
// its escapes undone. Returns false when the key or value is missing.
bool HiveString(const std::string& hive_host_path, const std::string& key,
                const std::string& value, std::string* out);

}  // namespace tests

#endif  // TESTS_TEST_SUPPORT_H_
