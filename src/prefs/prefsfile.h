#pragma once
// The text form of the preferences file: one setting per line, key, " :@: ", value, CR LF,
// 42 keys in a fixed order. Pure functions over plain values, so a damaged or hostile file
// can be tested without a window.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <optional>

namespace Prefs {

inline constexpr int kPresets = 8;
inline constexpr int kKeyCount = 42;
inline const QString kSeparator = QStringLiteral(" :@: ");
inline const QString kFileName = QStringLiteral("Orvandel Prefs.txt");
// A larger file is no preferences file of the program's: it is not read (a failed read), and
// the writer does not make one.
inline constexpr qint64 kMaxFileBytes = qint64(16) << 20;

// The 42 keys in file order.
const QStringList& keys();

// Everything the file holds, as the writer reads it from the program.
struct Values {
    QDateTime dateLaunch;
    bool dejaDonne = false;
    bool autoCheckUpdt = false;
    bool affHelpTag = true;
    int volume = 80;
    std::array<int, 4> fenetre{20, 60, 700, 640};  // left, top, width, height
    int tailleEdField = 2;
    int tailleListe = 2;
    bool alertBatch = true;
    bool vrifListRR = true;
    bool nomEncod = true;
    bool fichTypeAccept = false;
    QString derElt;     // stored location, empty for none
    QString fichListRR;
    bool conservDates = false;
    bool conservTypCre = false;
    bool rechRempl = false;
    int noListeRR = 0;
    std::array<QString, kPresets> drap, rech, repl;
};

// The whole file text. A line break inside a value would end its line early and let the rest
// stand as a line of its own (a key of the attacker's choosing): a stored location holding
// one is written empty, and in any other text each CR or LF becomes a space.
QString format(const Values& v);

// The settings the lines give; each is absent when no line gave it (then the reader's
// default holds). A key on several lines: the last one counts, except the help tags (first
// one) and a date that does not read (ignored).
struct Read {
    std::optional<QDateTime> dateLaunch;
    std::optional<bool> dejaDonne, autoCheckUpdt;
    bool affHelpTag = true;
    std::optional<int> volume;                    // -32768..32767
    std::optional<std::array<int, 4>> fenetre;    // each -32768..32767
    std::optional<int> tailleEdField, tailleListe, noListeRR;
    std::optional<bool> alertBatch, vrifListRR, nomEncod, fichTypeAccept;
    std::optional<QString> derElt, fichListRR;    // stored locations as written
    std::optional<bool> conservDates, rechRempl;
    std::array<std::optional<QString>, kPresets> drap, rech, repl;
};
Read parse(const QStringList& lines);

// Splits bytes into lines ending at CR, LF or CR LF; a last line without an end counts too.
// complete is false when the bytes were cut by a failed read: the unfinished last line is
// then dropped.
QList<QByteArray> splitLines(const QByteArray& bytes, bool complete = true);

// The leading number of a text (blanks, a sign, digits, a fraction, an exponent; 0 when it
// starts with none), read without the locale, cut toward zero and held within lo..hi.
int leadingNumber(QStringView text, int lo, int hi);
// "yyyy-MM-dd HH:mm:ss", local time.
QString sqlDateTime(const QDateTime& t);
std::optional<QDateTime> readDateTime(QStringView text);

// Whether a window rectangle may be used on a display of the given size, with the window's
// minimum size.
bool rectangleOk(const std::array<int, 4>& r, int minWidth, int minHeight, int displayWidth, int displayHeight);

// The example preset that preset 1 receives when no preset text was read.
struct Example {
    QString drap, rech, repl;
};
Example examplePreset();

}  // namespace Prefs
