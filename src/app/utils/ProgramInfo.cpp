/*
 * Builds the texts the programs print for "--help" and "--version", and prints them before any Qt
 * application object exists. AnswerInfoOption scans argv by itself, so it can answer before
 * QApplication sees the arguments. Each caller passes its own usage text, which can end with
 * CommonHelpSections. VersionText joins the program name with kProgramVersion.
 */
#include "ProgramInfo.h"

#include "app/utils/Version.h"

#include <cstdio>
#include <cstring>

QString VersionText(const QString &program)
{
    // %1 is the program name and %2 the version from kProgramVersion, read as Latin-1.
    return QStringLiteral("%1 %2\n"
                          "Copyright (C) 2026 The Corvane developers.\n"
                          "Licensed under the Apache License, Version 2.0.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n")
        .arg(program, QString::fromLatin1(kProgramVersion));
}

QString CommonHelpSections()
{
    return QStringLiteral(
        "Workspace:\n"
        "  Every program works on one workspace folder: the registers of taxpayers,\n"
        "  reports and schemas, Config.xml, the scripts Script.js and Check.js, the DS\n"
        "  folder (field definitions, transfer templates, DTDs, style sheets), the\n"
        "  report data files in Data/<taxpayer>/ and the declared files in\n"
        "  数据上报/<yyyyMM>/. It is the first of:\n"
        "    1. the folder given with --workspace DIR;\n"
        "    2. $CORVANE_HOME;\n"
        "    3. the program's own folder, when it holds a workspace (a portable copy);\n"
        "    4. the personal workspace $XDG_DATA_HOME/corvane. When it does not exist,\n"
        "       the first program to start makes it from the installed template (the\n"
        "       bundled schemas and scripts, no taxpayers) and says once where it is\n"
        "       and what the initial password (570319) is.\n"
        "  --demo works on a fresh copy of the bundled demo workspace in the temporary\n"
        "  folder instead, so that the programs can be tried without typing data.\n"
        "\n"
        "Environment:\n"
        "  CORVANE_HOME    the workspace when --workspace is not given\n"
        "  CORVANE_FLOPPY  a folder that stands for the removable medium of \"传到软盘\"\n"
        "                  (else the one mounted removable disk is used)\n"
        "  XDG_DATA_HOME   where the personal workspace lives (default ~/.local/share)\n"
        "\n"
        "Files:\n"
        "  ~/.local/share/corvane/          the personal workspace\n"
        "  /usr/share/corvane/template/     the template of new workspaces\n"
        "  /usr/share/corvane/demo/         the demo workspace --demo copies\n"
        "  /usr/share/corvane/manual/       the operator's manual (HTML)\n");
}

bool AnswerInfoOption(int argc, char **argv, const QString &program, const QString &usage)
{
    // The scan starts at 1 to skip the program name. The first help or version option found
    // decides, so "--version --help" prints the version.
    for (int i = 1; i < argc; ++i) {
        const bool help = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
        const bool version = std::strcmp(argv[i], "--version") == 0;
        if (!help && !version)
            continue;
        // The text is written as UTF-8 through stdio because no Qt stream exists yet. The flush
        // makes sure it is out before the caller returns from main.
        const QByteArray text = (help ? usage : VersionText(program)).toUtf8();
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
        std::fflush(stdout);
        return true;
    }
    // No info option was found, so the caller goes on to start normally.
    return false;
}
