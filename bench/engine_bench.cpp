// Kernels of the conversion engine: decoding, encoding, the validity test, cleaning, line
// endings and rules, on generated Latin text (French words, accents, a few symbols).
#include <benchmark/benchmark.h>

#include <QRandomGenerator>

#include "engine/conversion.h"
#include "engine/textsearch.h"

namespace {

// The vocabulary of the generated texts and of the search rules: plain ASCII words beside accented
// ones and symbols, so that a byte encoding and UTF-8 give different lengths. The helpers below
// build the input from it once, and the benchmarks then repeat one engine call on that input.
const QStringList kWords{"le", "la", "conversion", "fichier", "été", "déjà", "à", "texte", "encodage", "où",
                         "ligne", "Noël", "garçon", "œuvre", "prix", "€", "«", "»", "naïve", "Zürich"};

// The fixed seed gives the same text on every run, so timings can be compared. The loop ends at
// the first length that reaches `units`, so the text may pass it by part of a word and its
// separator: at most 11 units, well within the 64 spare ones reserved.
QString latinText(qsizetype units) {
    QRandomGenerator rng(7);
    QString t;
    t.reserve(units + 64);
    while (t.size() < units) {
        t += kWords.at(rng.bounded(int(kWords.size())));
        // About one separator in twelve is a line break, which makes lines of a dozen words on
        // average.
        t += rng.bounded(12) == 0 ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    return t;
}

const QString& text4M() {
    // Built at the first call and shared afterwards; 4 << 20 is 4,194,304 UTF-16 units, or 8 MiB.
    static const QString t = latinText(4 << 20);
    return t;
}

// The text in a member, less what the member cannot hold.
QByteArray encoded(const QString& member) {
    const TextEncoding e = TextEncoding::byName(member);
    QByteArray out;
    e.encode(Engine::cleanUnencodable(text4M(), e), out);
    return out;
}

void decode(benchmark::State& state, const char* member) {
    const TextEncoding e = TextEncoding::byName(QString::fromLatin1(member));
    // Encoded before the loop, so only the decoding is timed. The rate counts encoded bytes, not
    // the UTF-16 that comes out.
    const QByteArray bytes = encoded(e.name());
    for (auto _ : state) benchmark::DoNotOptimize(e.decode(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The receiver adds up the lengths it is given and drops the bytes, so no output buffer is timed.
// The comma makes the lambda return true whatever the count.
void encodeText(benchmark::State& state, const TextEncoding& e, const QString& text) {
    qsizetype bytes = 0;
    for (auto _ : state) {
        // Starts again at 0 on each pass: `bytes` must be the size of one pass, since it is
        // multiplied by the iterations below.
        qsizetype n = 0;
        e.encodeTo(text, [&n](const char*, qsizetype k) { return n += k, true; });
        benchmark::DoNotOptimize(bytes = n);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void encode(benchmark::State& state, const char* member) {
    encodeText(state, TextEncoding::byName(QString::fromLatin1(member)), text4M());
}

// UTF-8 of texts where nearly every character takes two bytes (Cyrillic) or three (Japanese).
void encodeUtf8Words(benchmark::State& state, const char* words) {
    const QStringList w = QString::fromUtf8(words).split(u' ');
    QRandomGenerator rng(5);
    QString t;
    while (t.size() < (4 << 20)) t += w.at(rng.bounded(int(w.size()))) + (rng.bounded(12) ? u' ' : u'\n');
    encodeText(state, TextEncoding::utf8(), t);
}

// Whether a member can write a text (the change mark of the preview): the whole text looked
// through, as for a text it holds.
void encodability(benchmark::State& state, const char* member) {
    const TextEncoding e = TextEncoding::byName(QString::fromLatin1(member));
    const QString text = Engine::cleanUnencodable(text4M(), e);
    for (auto _ : state) benchmark::DoNotOptimize(e.firstUnencodable(text));
    // Two bytes for each UTF-16 unit: the rate is that of the text in memory.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

void validity(benchmark::State& state, const char* member) {
    const TextEncoding e = TextEncoding::byName(QString::fromLatin1(member));
    // The bytes come from the encoder, so the test meets no planted error that could end it early.
    const QByteArray bytes = encoded(e.name());
    for (auto _ : state) benchmark::DoNotOptimize(e.isValidData(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// One stray byte every 1,000: the cleaning stays one pass.
void cleaning(benchmark::State& state, const char* member) {
    const TextEncoding e = TextEncoding::byName(QString::fromLatin1(member));
    QByteArray bytes = encoded(e.name());
    // 0xFF never occurs in UTF-8. The bytes at 999, 1999 and so on are overwritten, not inserted,
    // so one may also break a two-byte character and leave its other half stray.
    for (qsizetype i = 999; i < bytes.size(); i += 1000) bytes[i] = char(0xFF);
    // In windows-1252 0xFF is a letter (ÿ), so the same places are overwritten with 0x81, which
    // that code page leaves unassigned.
    if (e.name() == u"WindowsANSI")
        for (qsizetype i = 999; i < bytes.size(); i += 1000) bytes[i] = char(0x81);
    for (auto _ : state) benchmark::DoNotOptimize(e.removeInvalid(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void lineEndings(benchmark::State& state, const char* eol) {
    const QString e = QString::fromLatin1(eol);
    // The text already has CR LF breaks: toCrLf asks for the endings it has, while toLf shortens
    // every break by one unit.
    for (auto _ : state) benchmark::DoNotOptimize(Engine::replaceLineEndings(text4M(), e));
    state.SetBytesProcessed(state.iterations() * text4M().size() * 2);
}

// A big file's line endings: one 1 MB piece of LF text given CR LF endings, and its lines
// counted.
const QString& pieceLf() {
    // Cut first, then converted, so the piece is a little under 1 << 20 units: each CR LF pair
    // loses one.
    static const QString t = QString(text4M().left(1 << 20)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t;
}

void pieceEndings(benchmark::State& state) {
    const QString& in = pieceLf();
    // Room for the worst case, a piece made of line feeds alone, where each unit becomes two.
    // Allocated once, so the loop times the copy and not the allocation.
    std::vector<char16_t> out(size_t(in.size()) * 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(TextSearch::copyWithEndings(reinterpret_cast<const char16_t*>(in.constData()), in.size(),
                                                             u"\r\n", 2, out.data()));
    state.SetBytesProcessed(state.iterations() * in.size() * 2);
}

void pieceLines(benchmark::State& state) {
    const QString& in = pieceLf();
    for (auto _ : state)
        benchmark::DoNotOptimize(TextSearch::countLineBreaks(reinterpret_cast<const char16_t*>(in.constData()), in.size()));
    state.SetBytesProcessed(state.iterations() * in.size() * 2);
}

// state.range(0) rules, each a word of the text or a word that is not there.
void rules(benchmark::State& state, bool caseSensitive) {
    const QString text = latinText(1 << 20);
    InterfaceTh th;
    th.ThEncodSrc = TextEncoding::utf8();
    th.ThDrapRechRemp = true;
    th.ThDrapCasseSbl = caseSensitive;
    // Row 0 is the encoding row and stays off; the rules take rows 1 to n, and the three lists
    // must keep the same length.
    th.ThLBoxDrap = {false};
    th.ThLBoxRech = {QString()};
    th.ThLBoxRepl = {QString()};
    QRandomGenerator rng(3);
    for (int i = 0; i < state.range(0); ++i) {
        const QString w = kWords.at(rng.bounded(int(kWords.size())));
        th.ThLBoxDrap << true;
        // Odd rows search an upper-case word, even rows a word with a number stuck to it, such as
        // "prix4", which the text never holds. "PRIX" finds "prix" when case is ignored; in the
        // exact run only words without case, such as "€", are still found.
        th.ThLBoxRech << (i % 2 ? w.toUpper() : w + QString::number(i));
        th.ThLBoxRepl << w.left(2);
    }
    // The count passed leaves out row 0: with 10 rules the lists hold 11 entries. The source text
    // is not changed, so every pass does the same work.
    for (auto _ : state) benchmark::DoNotOptimize(Engine::RecherchRempl(text, int(state.range(0)), th));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

}  // namespace

// The second argument only names the case in the report (decode/utf8); the third is what the
// function receives.
BENCHMARK_CAPTURE(decode, utf8, "UTF8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, windows1252, "WindowsANSI")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, utf16le, "UTF16LE")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decode, macJapanese, "MacJapanese")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, utf8, "UTF8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, windows1252, "WindowsANSI")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encode, macRoman, "MacRoman")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeUtf8Words, cyrillic, "файл текст строка кодировка преобразование и в не на что")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeUtf8Words, japanese, "ファイル 文字 変換 の は を 日本語 テキスト 行 符号化")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodability, windows1252, "WindowsANSI")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodability, macRoman, "MacRoman")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodability, utf8, "UTF8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(validity, utf8, "UTF8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(validity, windows1252, "WindowsANSI")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cleaning, utf8, "UTF8")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cleaning, windows1252, "WindowsANSI")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lineEndings, toCrLf, "\r\n")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(lineEndings, toLf, "\n")->Unit(benchmark::kMillisecond);
// In microseconds, as the piece is about a quarter of the 4M text.
BENCHMARK(pieceEndings)->Unit(benchmark::kMicrosecond);
BENCHMARK(pieceLines)->Unit(benchmark::kMicrosecond);
// Each Arg is a run of its own and reaches rules() as state.range(0), to show how the time grows
// from 10 rules to 100.
BENCHMARK_CAPTURE(rules, ignoringCase, false)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rules, exact, true)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
