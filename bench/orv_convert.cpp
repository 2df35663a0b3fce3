// orv-convert: one file down the road of a batch file, from the command line, to measure
// the engine against other converters and to check it by hand. A developer's tool.
//
//   orv-convert --from NAME --to NAME [--eol none|lf|crlf|cr] [--rules FILE] [--case]
//               [--force] [--keep-dates] IN OUT
//
// NAME is a member's display name (WindowsANSI, UTF8...). FILE holds "search<TAB>replacement"
// lines, read as UTF-8, used as enabled rule rows 1..n. OUT may be IN. Prints "written",
// "untouched" or the failure's message; exits 0, 0 or 1 (2 for a bad command line).
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "app/localisation.h"
#include "engine/conversion.h"
#include "platform/localpath.h"

namespace {

int usage(const char* why) {
    std::fprintf(stderr,
                 "orv-convert: %s\nusage: orv-convert --from NAME --to NAME [--eol none|lf|crlf|cr] [--rules FILE] "
                 "[--case] [--force] [--keep-dates] IN OUT\n",
                 why);
    return 2;
}

int fail(const QString& message, const QString& detail = QString()) {
    std::printf("%s\n", message.toUtf8().constData());
    if (!detail.isEmpty()) std::fprintf(stderr, "%s\n", detail.toUtf8().constData());
    return 1;
}

bool readRules(const QString& path, InterfaceTh& th) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    th.ThLBoxDrap = {false};  // the encoding row stays off
    th.ThLBoxRech = {QString()};
    th.ThLBoxRepl = {QString()};
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        const qsizetype tab = line.indexOf('\t');
        th.ThLBoxDrap << true;
        th.ThLBoxRech << QString::fromUtf8(tab < 0 ? line : line.left(tab));
        th.ThLBoxRepl << (tab < 0 ? QString() : QString::fromUtf8(line.mid(tab + 1)));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // The system's own bytes, taken before Qt sees them: arguments() holds their lossy text.
    const QList<QByteArray> raw(argv + 1, argv + argc);
    QCoreApplication app(argc, argv);
    InterfaceTh th;
    QString from, to, rules;
    bool force = false;
    QList<QByteArray> fileArgs;
    QStringList args;
    for (const QByteArray& a : raw) args << QString::fromLocal8Bit(a);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        auto value = [&]() -> QString { return i + 1 < args.size() ? args.at(++i) : QString(); };
        if (a == u"--from") from = value();
        else if (a == u"--to") to = value();
        else if (a == u"--rules") rules = value();
        else if (a == u"--case") th.ThDrapCasseSbl = true;
        else if (a == u"--force") force = true;
        else if (a == u"--keep-dates") th.ThDrapConsvDates = true;
        else if (a == u"--eol") {
            const QString e = value();
            if (e == u"lf") th.ThPopEoF = QStringLiteral("\n");
            else if (e == u"crlf") th.ThPopEoF = QStringLiteral("\r\n");
            else if (e == u"cr") th.ThPopEoF = QStringLiteral("\r");
            else if (e != u"none") return usage("--eol takes none, lf, crlf or cr");
        } else if (a.startsWith(u"--")) return usage("unknown option");
        else fileArgs << raw.at(i);
    }
    if (fileArgs.size() != 2) return usage("IN and OUT are needed");
    // A name that no path can hold would name another file: refused before anything is read.
    QStringList files;
    for (const QByteArray& a : fileArgs) {
        const std::optional<QString> path = Plat::localPath(a);
        if (!path) return fail(Localisation::Txt_ErreurLectFich(), QStringLiteral("no path names this file: its name is not valid UTF-8"));
        files << *path;
    }
    th.ThEncodSrc = TextEncoding::byName(from);
    th.ThEncodDest = TextEncoding::byName(to);
    if (!th.ThEncodSrc.hasConverter() || !th.ThEncodDest.hasConverter()) return usage("unknown or unusable encoding name");
    th.ThDrapMemeEncod = th.ThEncodSrc == th.ThEncodDest;  // the same popup row
    if (!rules.isEmpty()) {
        if (!readRules(rules, th)) return usage("cannot read the rules file");
        th.ThDrapRechRemp = true;
    }
    const int n = int(th.ThLBoxDrap.size()) - 1;

    Engine::SourceFile in;
    Engine::FileDates dates;
    if (in.open(files.at(0), dates)) return fail(Localisation::Txt_ErreurLectFich());
    // Without rules the file streams from IN to OUT, whatever its size; with rules it is read whole.
    const bool stream = Engine::convertsInPieces(th, n);
    EncText read{QByteArray(), th.ThEncodSrc};
    if (!stream && in.readAll(read.bytes)) return fail(Localisation::Txt_ErreurLectFich());
    Engine::WriteFailure why;
    const Engine::Outcome o = stream ? Engine::ConvertStream(in, files.at(1), th, force, dates, &why)
                                     : Engine::ConvertWhole(read, n, files.at(1), th, force, dates, &why);
    switch (o) {
        case Engine::Outcome::Written: std::printf("written\n"); return 0;
        case Engine::Outcome::Untouched: std::printf("untouched\n"); return 0;
        case Engine::Outcome::ReadFailed: return fail(Localisation::Txt_ErreurLectFich());
        case Engine::Outcome::EncodingFailed: return fail(Localisation::Txt_ErreurEncodFich());
        case Engine::Outcome::Stopped: return fail(Localisation::Txt_Process_annule());  // no stop is asked here
        case Engine::Outcome::WriteFailed: break;
    }
    // A character the destination cannot hold is an encoding failure, as in a batch.
    if (why.kind == Engine::WriteFailure::Unrepresentable)
        return fail(Localisation::Txt_ErreurEncodFich(), Engine::unwritableText(why.character, why.line));
    return fail(Localisation::Txt_ErreurEcritFich(), why.message);
}
