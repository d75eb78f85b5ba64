/*
 * Entry point of corvane-cli. A lone help or version option is answered without preparing a
 * workspace. Otherwise StartProgram prepares the workspace and returns the arguments, the program
 * name is dropped, and RunCli runs the command with stdout and stderr streams, which are flushed
 * before exit.
 */
#include "access/Password.h"
#include "app/utils/ApplicationInfo.h"
#include "app/utils/ProgramInfo.h"
#include "cli/CliCommands.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // Help and version need no workspace: nothing is made for them.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0
                      || std::strcmp(argv[1], "--version") == 0))
        return AnswerInfoOption(argc, argv, QStringLiteral("corvane-cli"), CliUsage()) ? 0 : 2;
    QCoreApplication app(argc, argv);
    QStringList arguments;
    if (!TApplicationInfo::StartProgram(app.arguments(), QStringLiteral("corvane-cli"),
                                        QString::fromLatin1(kInitialPassword), &arguments))
        return 1;
    arguments.removeFirst(); // the program
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = RunCli(arguments, out, err);
    // Flushed so the buffered text is written before the status is returned.
    out.flush();
    err.flush();
    return status;
}
