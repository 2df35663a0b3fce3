#include "batch/batchrun.h"

#include <QFileInfo>
#include <QThread>
#include <exception>

#include "app/localisation.h"

namespace Batch {
namespace {

std::function<void(Point, qsizetype)>& testHook() {
    static std::function<void(Point, qsizetype)> hook;
    return hook;
}

void reached(Point p, qsizetype i) {
    if (testHook()) testHook()(p, i);
}

enum class Issue { Done, Stopped, ReadFailed, WriteFailed, EncodingFailed };

// The processed text, or the empty text when the source encoding has no converter: in a
// batch an empty result is never written, the file fails instead.
QString processed(const EncText& text, int n, const InterfaceTh& th) {
    Engine::Converted c = Engine::ReEncLFtexte(text, n, th);
    return c.hasConverter ? std::move(c.text) : QString();
}

Issue convertOne(const QString& path, qsizetype i, const InterfaceTh& th, int n, bool force,
                 const std::atomic<bool>& stop, Result& r, bool& reading,
                 const std::function<void(int)>& beep) {
    EncText text;
    Engine::FileDates dates;
    reading = true;
    if (Engine::LireFichier(path, th.ThEncodSrc, text, dates)) return Issue::ReadFailed;
    reading = false;
    r.haveDates = true;
    r.dates = dates;
    reached(Point::Read, i);
    if (stop) return Issue::Stopped;

    QString out;
    if (th.ThEncodSrc.isValidData(text.bytes)) {
        out = processed(text, n, th);
        // Same text in the same encoding (or an empty file): nothing to write, dates kept.
        if ((text.bytes.isEmpty() || th.ThDrapMemeEncod) && Engine::sameText(text, out, th.ThEncodSrc))
            return Issue::Done;
    } else if (force) {
        bool still = false;
        EncText cleaned{Engine::cleanInvalid(text.bytes, th.ThEncodSrc, &still), th.ThEncodSrc};
        if (still && beep) beep(3);
        text = EncText{};  // one whole file in memory at a time is enough
        out = processed(cleaned, n, th);
    } else {
        return Issue::EncodingFailed;
    }
    if (out.isEmpty()) return Issue::WriteFailed;
    if (Engine::SauvFichier(path, out, th.ThEncodDest, th.ThDrapConsvDates, dates)) return Issue::WriteFailed;
    return Issue::Done;
}

}  // namespace

Result Run(const Job& job, std::atomic<bool>& stop, const std::function<void(int)>& beep) {
    Result r;
    const int n = int(job.th.ThLBoxDrap.size()) - 1;
    const qsizetype count = job.queue.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& path = job.queue.at(i);
        Issue issue;
        bool reading = false;
        try {
            issue = convertOne(path, i, job.th, n, job.force, stop, r, reading, beep);
        } catch (...) {
            // Out of memory on a huge file and the like: the file was not written (the
            // write is atomic), so it is reported like any other failure of its phase.
            issue = reading ? Issue::ReadFailed : Issue::WriteFailed;
        }
        if (issue == Issue::Stopped) break;
        if (issue != Issue::Done) {
            QString message;
            switch (issue) {
                case Issue::ReadFailed: message = Localisation::Txt_ErreurLectFich(); break;
                case Issue::EncodingFailed: message = Localisation::Txt_ErreurEncodFich(); break;
                default: message = Localisation::Txt_ErreurEcritFich(); break;
            }
            r.alert = QStringList{message, QFileInfo(path).fileName()};
            stop = true;
            r.handled = i + 1;
            break;
        }
        reached(Point::Done, i);
        if (stop) break;
        QThread::yieldCurrentThread();
    }
    return r;
}

void setTestHook(std::function<void(Point, qsizetype)> hook) { testHook() = std::move(hook); }

QString Resume(bool sameEncoding, bool rules, bool caseSensitive, bool lineEndings) {
    const auto line = [](bool changed, const QString& text) {
        return (changed ? QStringLiteral(" ≠ ") : QStringLiteral(" = ")) + text;
    };
    QStringList lines;
    lines << line(!sameEncoding, Localisation::Txt_Encodage());
    lines << line(rules, Localisation::ChBoxRechRempl());
    if (rules) lines << line(caseSensitive, Localisation::ChBoxCasseSbl());
    lines << line(lineEndings, Localisation::Txt_FinLigne());
    return lines.join(QStringLiteral("\r\n"));  // the platform's line ending
}

}  // namespace Batch
