#pragma once
// The programs of the build run as a user runs them: offscreen, in a home
// of their own (their settings never meet the user's or another test's),
// with the build's data folder.
#include <QProcess>
#include <QString>
#include <QStringList>

inline QString BuildDataRoot()
{
  QString env = qEnvironmentVariable("KESTRAVA_DATA");
  return env.isEmpty() ? QStringLiteral(KESTRAVA_BUILD_DIR "/data") : env;
}

inline QProcessEnvironment ProgramEnvironment(const QString& home)
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/config");
  env.insert("KESTRAVA_DATA", BuildDataRoot());
  return env;
}

struct ProgramRun {
  int Code = -1;
  QString Out, Err;
};

// A program of the build ("kestrava", "kestrava-cli") run to its end.
inline ProgramRun Start(const QString& program, const QStringList& args, const QString& home)
{
  QProcess p;
  p.setProcessEnvironment(ProgramEnvironment(home));
  p.start(QStringLiteral(KESTRAVA_BUILD_DIR "/") + program, args);
  ProgramRun r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    r.Err = "did not finish";
    return r;
  }
  r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.Out = QString::fromUtf8(p.readAllStandardOutput());
  r.Err = QString::fromUtf8(p.readAllStandardError());
  return r;
}
