#include "batch/batchrun.h"

#include <QFileInfo>
#include <QThread>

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

Issue convertOne(const QString& path, qsizetype i, const Job& job, int n, const std::atomic<bool>& stop,
                 Result& r, bool& reading) {
    const InterfaceTh& th = job.th;
    const bool force = job.force;
    EncText text;
    Engine::FileDates dates;
    reading = true;
    if (Engine::LireFichier(path, th.ThEncodSrc, text, dates)) return Issue::ReadFailed;
    reading = false;
    r.haveDates = true;
    r.dates = dates;
    reached(Point::Read, i);
    if (stop) return Issue::Stopped;

    const TextEncoding& src = th.ThEncodSrc;
    const bool empty = text.bytes.isEmpty();
    if (!src.hasConverter()) {
        // Nothing decodes: an empty file stays as it is; forced, any other would come out
        // empty, which is never written over a file.
        if (empty) return Issue::Done;
        return force ? Issue::WriteFailed : Issue::EncodingFailed;
    }
    // Same text in the same encoding (or an empty file): nothing to write, dates kept.
    const bool mayStay = empty || th.ThDrapMemeEncod;

    if (text.bytes.size() >= job.piecesFrom && Engine::convertsInPieces(th, n)) {
        // No rule applies: decoded, converted and written piece by piece. Only a file that
        // may stay untouched needs its validity first; for the others the write itself
        // stops at an invalid byte unless forced, and skips it when forced.
        const bool valid = !mayStay || src.isValidData(text.bytes);
        if (!valid && !force) return Issue::EncodingFailed;
        if (valid && mayStay && !Engine::piecesChange(text, th)) return Issue::Done;
        // Nothing left to write: an empty text is never written over a file.
        if (Engine::piecesEmpty(text, src))
            return force || src.isValidData(text.bytes) ? Issue::WriteFailed : Issue::EncodingFailed;
        Engine::WriteFailure why;
        if (Engine::SauvConversion(path, text, th, dates, &why, !force))
            return why.kind == Engine::WriteFailure::Invalid ? Issue::EncodingFailed : Issue::WriteFailed;
        return Issue::Done;
    }

    // Decoding skips the bytes the source rejects: forced, that is the text of the cleaned
    // bytes, which the registry guarantees valid.
    bool valid = true;
    QString decoded = Engine::decodeSource(text.bytes, th, &valid);
    if (!valid && !force) return Issue::EncodingFailed;
    const bool stay = valid && mayStay;
    if (!stay) text.bytes = QByteArray();  // one whole copy of a big file in memory is enough
    const Engine::Converted c = Engine::process(std::move(decoded), n, th);
    if (stay && (!c.changed || Engine::sameText(text, c.text, src))) return Issue::Done;
    if (c.text.isEmpty()) return Issue::WriteFailed;
    if (Engine::SauvFichier(path, c.text, th.ThEncodDest, th.ThDrapConsvDates, dates)) return Issue::WriteFailed;
    return Issue::Done;
}

}  // namespace

Result Run(const Job& job, std::atomic<bool>& stop) {
    Result r;
    const int n = int(job.th.ThLBoxDrap.size()) - 1;
    const qsizetype count = job.queue.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString& path = job.queue.at(i);
        Issue issue;
        bool reading = false;
        try {
            issue = convertOne(path, i, job, n, stop, r, reading);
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
