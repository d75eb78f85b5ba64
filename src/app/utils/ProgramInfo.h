#pragma once

#include <QString>

// What every program says of itself on "--help" and "--version". The man
// pages are made from these texts at build time, so they say everything a
// manual page should: options, environment, files and exit status.

// "--version": the program and version, copyright and licence.
QString VersionText(const QString &program);

// The sections every program's "--help" ends with: how the workspace is
// chosen, the environment variables and the files.
QString CommonHelpSections();

// Answers "--help" (or "-h") with usage and "--version" with VersionText on
// standard output, before any application object or display exists. Returns
// true when one was answered; the program then exits with status 0.
bool AnswerInfoOption(int argc, char **argv, const QString &program, const QString &usage);
