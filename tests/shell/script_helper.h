// Runs one of the repository's scripts (scripts/<name>) under python3 for the tests of the scripts' own
// checks, and writes the small trees they run on. A run's status is the script's exit status; 127 when
// python3 is missing, -1 when it could not be started.
#ifndef PLIX_TESTS_SHELL_SCRIPT_HELPER_H
#define PLIX_TESTS_SHELL_SCRIPT_HELPER_H

#include <filesystem>
#include <string>

struct ScriptRun {
    int status;
    std::string out;   // what it wrote, standard error after standard output
};

// Runs python3 scripts/<script> with the arguments (already quoted as the shell needs them).
ScriptRun run_script(const char *script, const std::string &args);
// Writes the text to the file, making its folders.
void write_file(const std::filesystem::path &file, const std::string &text);

#endif
