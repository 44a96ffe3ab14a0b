// Starts a program with the limited token linked to this process's elevated
// one, as Windows starts a program for a user who is an administrator but did
// not choose "Run as administrator". Under Wine every program starts elevated;
// this is how the tests play a keypad that is not.
//   limited_launcher PROGRAM [ARGUMENT...]
// Ends with the program's exit code once it has ended, and takes the program
// with it when it is ended itself (a job that kills what it holds on close).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// As the program's main would read it back: quoted, with its quotes and the
// backslashes before them escaped.
void appendQuoted(std::wstring &line, const wchar_t *argument)
{
    line += L'"';
    size_t slashes = 0;
    for (const wchar_t *c = argument; *c; ++c) {
        if (*c == L'\\') {
            ++slashes;
        } else {
            if (*c == L'"')
                line.append(slashes + 1, L'\\');
            slashes = 0;
        }
        line += *c;
    }
    line.append(slashes, L'\\');
    line += L'"';
}

int fail(const char *what)
{
    fprintf(stderr, "limited_launcher: %s failed with %lu\n", what, GetLastError());
    return 120;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: limited_launcher PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own))
        return fail("OpenProcessToken");
    TOKEN_LINKED_TOKEN linked = {};
    DWORD size = 0;
    if (!GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size))
        return fail("GetTokenInformation(TokenLinkedToken)");
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += L' ';
        appendQuoted(line, argv[i]);
    }
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!job || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                         sizeof limits))
        return fail("the job");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessAsUserW(linked.LinkedToken, argv[1], line.data(), nullptr, nullptr, FALSE,
                              CREATE_SUSPENDED, nullptr, nullptr, &startup, &process))
        return fail("CreateProcessAsUserW");
    if (!AssignProcessToJobObject(job, process.hProcess)) {
        TerminateProcess(process.hProcess, 121);
        return fail("AssignProcessToJobObject");
    }
    ResumeThread(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
