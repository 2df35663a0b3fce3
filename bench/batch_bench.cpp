// Whole-batch timing: many small files converted in place.
//   batch_bench gen DIR COUNT   makes COUNT files of 4 KB of windows-1252 text in DIR
//   batch_bench batch DIR       converts them to UTF-8 in place with the worker's code
//                               (validity test, processing, safe write, dates kept)
//   batch_bench plain DIR       converts them with a plain ICU loop that overwrites each
//                               file directly (no temporary file, no dates)
//   batch_bench floor DIR       converts nothing: only the least a safe replacement costs
//                               (read, write a temporary file, its mode and date, flush
//                               a thousand such files to the disk at once, rename each
//                               over its file), for comparison
//   batch_bench bigfile FILE MB makes one file of MB megabytes of that text
//   batch_bench stop FILE [S [SEARCH REPLACEMENT]]
//                               starts converting FILE to UTF-8 with the worker's code, asks
//                               it to stop after S seconds (1 by default), as "Arrêter" does,
//                               and prints "stop <MB> <seconds from the request to the end of
//                               the run>"; the file must be left as it was. With a rule (one
//                               enabled row, SEARCH to REPLACEMENT) the file is read whole, as
//                               the batch does with rules on
// Each other timed mode prints "<mode> <files> <seconds>".

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <unicode/ucnv.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "batch/batchrun.h"

namespace {

QStringList fichiers(const QString& dir) {
    QStringList out;
    const QDir d(dir);
    for (const QString& name : d.entryList(QDir::Files, QDir::Name)) out << d.filePath(name);
    return out;
}

// Latin text with the bytes that differ between windows-1252 and Latin-1 (0x80-0x9F).
const QByteArray ligne("Caf\xe9 cr\xe8me br\xfbl\xe9" "e, \x9c" "uvre \x80 12,50 \x96 na\xefve fa\xe7" "ade \x85\r\n");

int gen(const QString& dir, int count) {
    QDir().mkpath(dir);
    QByteArray corps;
    while (corps.size() + ligne.size() <= 4096) corps += ligne;
    corps += QByteArray(4096 - corps.size(), 'x');
    for (int i = 0; i < count; ++i) {
        QFile f(QDir(dir).filePath(QStringLiteral("f%1.txt").arg(i, 6, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly) || f.write(corps) != corps.size()) return 1;
    }
    return 0;
}

int bigFile(const QString& path, int megabytes) {
    QByteArray mega;
    while (mega.size() < (1 << 20)) mega += ligne;
    mega.truncate(1 << 20);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 1;
    for (int i = 0; i < megabytes; ++i)
        if (f.write(mega) != mega.size()) return 1;
    return 0;
}

Batch::Job job(const QStringList& files, const QStringList& rule = {}) {
    Batch::Job job;
    job.th.ThEncodSrc = TextEncoding::byName(u"WindowsANSI");
    job.th.ThEncodDest = TextEncoding::byName(u"UTF8");
    job.th.ThDrapConsvDates = true;
    job.th.ThLBoxDrap = {false};
    job.th.ThLBoxRech = {QStringLiteral("WindowsANSI")};
    job.th.ThLBoxRepl = {QStringLiteral("UTF8")};
    if (rule.size() == 2) {
        job.th.ThDrapRechRemp = true;
        job.th.ThLBoxDrap << true;
        job.th.ThLBoxRech << rule[0];
        job.th.ThLBoxRepl << rule[1];
    }
    job.queue = files;
    return job;
}

double batch(const QStringList& files) {
    const Batch::Job job = ::job(files);
    std::atomic<bool> stop{false};
    QElapsedTimer t;
    t.start();
    const Batch::Result r = Batch::Run(job, stop);
    const double s = t.nsecsElapsed() / 1e9;
    if (!r.alert.isEmpty()) {
        std::fprintf(stderr, "batch failed: %s\n", qPrintable(r.alert.join(QLatin1Char(' '))));
        return -1;
    }
    return s;
}

double plain(const QStringList& files) {
    UErrorCode e = U_ZERO_ERROR;
    UConverter* from = ucnv_open("windows-1252", &e);
    UConverter* to = ucnv_open("UTF-8", &e);
    if (U_FAILURE(e)) return -1;
    std::vector<char> out;
    QElapsedTimer t;
    t.start();
    for (const QString& path : files) {
        QFile f(path);
        if (!f.open(QIODevice::ReadWrite)) return -1;
        const QByteArray in = f.readAll();
        out.resize(size_t(in.size()) * 3 + 16);
        char* target = out.data();
        const char* source = in.constData();
        e = U_ZERO_ERROR;
        ucnv_convertEx(to, from, &target, out.data() + out.size(), &source, source + in.size(), nullptr,
                       nullptr, nullptr, nullptr, true, true, &e);
        if (U_FAILURE(e)) return -1;
        f.seek(0);
        const qint64 n = target - out.data();
        if (f.write(out.data(), n) != n || !f.resize(n)) return -1;
    }
    const double s = t.nsecsElapsed() / 1e9;
    ucnv_close(from);
    ucnv_close(to);
    return s;
}

double plancher(const QStringList& files) {
    std::vector<char> buf(1 << 20);
    std::vector<QByteArray> waiting;  // written, flushed together, then renamed
    const auto settle = [&waiting](int anyFd) {
        if (anyFd >= 0 && ::syncfs(anyFd) != 0) return false;
        for (const QByteArray& p : waiting)
            if (::rename((p + ".floor").constData(), p.constData()) != 0) return false;
        waiting.clear();
        return true;
    };
    QElapsedTimer t;
    t.start();
    int flushFd = -1;
    for (const QString& path : files) {
        const QByteArray p = QFile::encodeName(path);
        const QByteArray tmp = p + ".floor";
        const int in = ::open(p.constData(), O_RDONLY);
        struct stat st {};
        if (in < 0 || ::fstat(in, &st) != 0) return -1;
        const ssize_t n = ::read(in, buf.data(), buf.size());
        ::close(in);
        const int out = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (n < 0 || out < 0 || ::write(out, buf.data(), size_t(n)) != n) return -1;
        const timespec times[2] = {st.st_atim, st.st_mtim};
        if (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times) != 0) return -1;
        if (flushFd < 0)
            flushFd = out;
        else
            ::close(out);
        waiting.push_back(p);
        if (waiting.size() == 1000) {
            if (!settle(flushFd)) return -1;
            ::close(flushFd);
            flushFd = -1;
        }
    }
    if (!settle(flushFd)) return -1;
    if (flushFd >= 0) ::close(flushFd);
    return t.nsecsElapsed() / 1e9;
}

// The time a stop takes to be honoured while a big file is being converted: from the request
// to the end of the run, the new file dropped and the file as it was.
int stopTime(const QString& path, double after, const QStringList& rule) {
    struct stat before {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &before) != 0) return 1;
    const Batch::Job job = ::job({path}, rule);
    std::atomic<bool> stop{false};
    QElapsedTimer t;
    qint64 asked = -1;
    Batch::Result r;
    std::thread worker([&] { r = Batch::Run(job, stop); });
    t.start();
    std::this_thread::sleep_for(std::chrono::duration<double>(after));
    asked = t.nsecsElapsed();
    stop = true;
    worker.join();
    const double s = (t.nsecsElapsed() - asked) / 1e9;
    struct stat now {};
    const bool same = ::stat(name.constData(), &now) == 0 && now.st_ino == before.st_ino &&
                      now.st_size == before.st_size && now.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                      now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    if (!same || !r.alert.isEmpty()) {
        std::fprintf(stderr, "the file was %s\n", same ? "reported" : "changed (the stop came after its end?)");
        return 1;
    }
    std::printf("stop %lld %.3f\n", static_cast<long long>(before.st_size >> 20), s);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() == 4 && a[1] == QLatin1String("gen")) return gen(a[2], a[3].toInt());
    if (a.size() == 4 && a[1] == QLatin1String("bigfile")) return bigFile(a[2], a[3].toInt());
    if ((a.size() == 3 || a.size() == 4 || a.size() == 6) && a[1] == QLatin1String("stop"))
        return stopTime(a[2], a.size() >= 4 ? a[3].toDouble() : 1.0, a.mid(4));
    const QString mode = a.value(1);
    if (a.size() != 3 || (mode != u"batch" && mode != u"plain" && mode != u"floor")) {
        std::fprintf(stderr,
                     "usage: batch_bench gen DIR COUNT | batch DIR | plain DIR | floor DIR | bigfile FILE MB |"
                     " stop FILE [SECONDS [SEARCH REPLACEMENT]]\n");
        return 2;
    }
    const QStringList files = fichiers(a[2]);
    const double s = mode == u"batch" ? batch(files) : mode == u"plain" ? plain(files) : plancher(files);
    if (s < 0) return 1;
    std::printf("%s %lld %.3f\n", qPrintable(a[1]), static_cast<long long>(files.size()), s);
    return 0;
}
