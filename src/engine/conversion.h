#pragma once
// The conversion engine as functions over plain data, so that the window (preview, save,
// settings refresh) and the batch worker (with its own copy of the snapshot) share it.
//
// Text model:
// - A file's text is an EncText: the bytes exactly as read and the source encoding they
//   were read in. Nothing is decoded on reading; when the user picks another source
//   encoding the same bytes are simply taken as that encoding's.
// - Processing (line endings, rules, comparisons) works on the decoded Unicode text, a
//   QString: ReEncLFtexte decodes the bytes with the snapshot's source encoding, then
//   converts line endings and applies the rules.
// - The destination encoding is applied only when writing, and strictly: a text the
//   destination cannot fully represent is not written.

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>

#include <sys/types.h>
#include <time.h>

#include "platform/filereplace.h"
#include "platform/textencoding.h"
#include "settings/interfaceth.h"

namespace Engine {

// ---- A stop while a file is converted whole ----------------------------------------------
// A file read whole (the batch with rules) goes through steps that each take seconds on a
// file of a gigabyte. Each looks at the stop as it goes, so that a stop need not wait for the
// rest of the file: the conversion then ends with nothing written.

enum class Step { Reading, Decoding, LineEndings, Rules, Comparing, Writing };

constexpr qsizetype kStopBlock = qsizetype(4) << 20;

class Halt {
public:
    // flag is the stop request; it must outlive this. block: the work (bytes or text units)
    // between two looks; a test makes it small.
    explicit Halt(const std::atomic<bool>& flag, qsizetype block = kStopBlock) : flag_(flag), block_(block) {}
    qsizetype block() const { return block_; }
    // Counts amount more work of a step; once a block of work was done since the last look,
    // looks at the stop again. True when the stop was seen: the step goes no further.
    bool done(Step step, qsizetype amount) {
        since_ += amount;
        return since_ >= block_ && look(step);
    }
    // A stop was seen: what the conversion made so far is to be thrown away.
    bool seen() const { return seen_; }

private:
    bool look(Step step);
    const std::atomic<bool>& flag_;
    const qsizetype block_;
    qsizetype since_ = 0;
    bool seen_ = false;
};

// Test seam: called on the converting thread each time a file converted whole looks at the
// stop, with the step it is in, just before it looks. Set it only while nothing is converted.
void setStepHook(std::function<void(Step)> hook);

// ---- Validity and cleaning ------------------------------------------------------------

// The bytes less those invalid in enc (one linear pass). *stillInvalid (when given) tells
// whether the result still fails enc's validity test; with this registry it never does,
// but the caller keeps the final test and its three beeps.
QByteArray cleanInvalid(const QByteArray& bytes, const TextEncoding& enc, bool* stillInvalid = nullptr);
// The text less the characters enc cannot write. The program never cleans a processed text
// (one that the destination cannot hold is not written); the benchmarks and the fuzz target
// use it to make a text that a member can write.
QString cleanUnencodable(const QString& text, const TextEncoding& enc);

// ---- Conversion of one text -------------------------------------------------------------

// Replaces every line ending (CR LF, LF, CR; a CR LF pair is one ending) by eol.
// An empty eol returns the text unchanged. Taken by value: a text moved in is converted in
// place, and a text that needs no change comes back without a copy.
// *changed (when given) tells whether anything was replaced. With a halt, the text is
// undefined once the stop is seen.
QString replaceLineEndings(QString text, const QString& eol, bool* changed = nullptr, Halt* halt = nullptr);

// Replaces every occurrence of search by repl, left to right, without overlaps. Case
// sensitive: characters compared exactly. Otherwise: Unicode simple case folding, code
// point by code point. An empty search leaves the text unchanged.
QString replaceAll(const QString& text, const QString& search, const QString& repl, bool caseSensitive);

// Applies rule rows 0..n of the snapshot: row 0 (the encoding row) ignoring case when it is
// enabled and its search text is not empty; rows 1..n when enabled, case-sensitive when
// th.ThDrapCasseSbl. Rows beyond the arrays are not read.
QString RecherchRempl(const QString& text, int n, const InterfaceTh& th);

struct Converted {
    QString text;              // the processed text
    bool hasConverter = true;  // false: the source encoding has no converter (nothing processed)
    // The bytes were valid in the source encoding (found while decoding). When false, the
    // rejected bytes were skipped: the text is the one of the cleaned bytes, so a caller need
    // not clean and convert again.
    bool valid = true;
    // False when neither the line endings nor any rule altered the decoded text: the text is
    // then exactly the text read. True does not prove a difference (a rule may undo another).
    bool changed = false;
};
// The decoding that ReEncLFtexte does: bytes taken as th.ThEncodSrc (skipping rejected
// bytes; *valid tells whether there were none), with room left for the line endings to grow.
// With a halt, a big text is decoded a block at a time (the same text); once the stop is seen
// the text is undefined.
QString decodeSource(const QByteArray& bytes, const InterfaceTh& th, bool* valid = nullptr, Halt* halt = nullptr);
// Room to leave behind a decoded text so that converting its endings to eol grows it in
// place: one unit per CR or LF byte for CR LF, none otherwise.
qsizetype lineEndingRoom(const QByteArray& bytes, const QString& eol);
// The processing of an already decoded text: line endings, then rules. ReEncLFtexte is the
// decoding followed by this; a caller that decodes itself can drop the bytes before it.
// With a halt, the result is undefined once the stop is seen.
Converted process(QString decoded, int n, const InterfaceTh& th, Halt* halt = nullptr);
// Decodes text.bytes as th.ThEncodSrc (whatever text.enc says), then replaces the line
// endings by th.ThPopEoF when it is not empty and applies the rules when th.ThDrapRechRemp.
// Without a converter for the source encoding: hasConverter false and the text is the
// bytes taken as UTF-8 (the working encoding), unprocessed; the caller decides between
// that text (with a sound) and the empty text (a running batch).
Converted ReEncLFtexte(const EncText& text, int n, const InterfaceTh& th);

// The processed text equals the text read: the decoded bytes compared with it exactly (a
// difference in letter case is a difference). The mark rule and the batch's "left
// untouched" rule both use this comparison; Converted::changed false settles it at no cost.
// With a halt, a big text is compared a block at a time; false once the stop is seen.
bool sameText(const EncText& read, const QString& processed, const TextEncoding& src, Halt* halt = nullptr);

// ---- Reading and writing one file -------------------------------------------------------

struct FileDates {
    QDateTime created;   // invalid when the file system does not know it
    QDateTime modified;
    // The file read: its file system, inode, permissions, links and owner, and the path it
    // was read by (link: that path is a symbolic link, followed). A write onto that same path
    // replaces only that same file, and need not look at it again when it is no link.
    dev_t device = 0;
    ino_t inode = 0;
    qint64 born = 0;  // its birth time (see FileReplace::FileId)
    mode_t mode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    gid_t group = 0;
    QString path;
    bool link = false;
    // The rest of the identity of the file read, to the nanosecond: a file whose size or
    // times differ when it is about to be replaced was changed by someone else meanwhile.
    // mtime is also the modification date restored exactly when the dates are kept.
    qint64 size = -1;
    struct timespec mtime {};
    struct timespec ctime {};
    // Modified shortly before it was read (see SourceFile::racy): a conversion written back
    // must find there the bytes it read.
    bool racy = false;
};

// A regular file open for reading (a symbolic link to one is followed), read from its start
// and never past the size it had when it was opened: a file that another program grows or
// shrinks meanwhile would otherwise be read forever or in part, so a size that changed is
// a read failure.
class SourceFile {
public:
    SourceFile() = default;
    ~SourceFile();
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    // Opens path and fills dates from the file opened. True on failure (missing, not a
    // regular file, unreadable); dates are then left as they were.
    bool open(const QString& path, FileDates& dates);
    qint64 size() const { return size_; }
    bool atEnd() const { return got_ >= size_; }
    // Reads up to n bytes (never past the size); -1 on failure, the file cut short among them.
    qsizetype read(char* to, qsizetype n);
    // Once every byte is read: true when the file goes on past its size or no longer has it.
    bool changedAtEnd();
    // Before the end, when what was read already settles the outcome: true when the file no
    // longer has its size.
    bool changedSize() const;
    // Starts again from the first byte (and the digest with it).
    bool rewind();
    // Modified less than a few seconds before it was opened, or in the future: a same-size
    // edit within the file system's timestamp tick (2 s on vfat) would keep its size and
    // times. Such a file gets the digest of the bytes read since it was opened or rewound.
    bool racy() const { return racy_; }
    quint64 digest() const { return digest_.value(); }
    // The whole file. True on failure (also when its size changed or memory ran out), and
    // when the halt, if given, saw the stop (read a block at a time).
    bool readAll(QByteArray& bytes, Halt* halt = nullptr);
    // The name the open file is reached by, every link on the way resolved, as the system
    // keeps it for the open file (no file system is asked, but for a name the system marks as
    // a removed file's, looked at to tell). A new file saved at that name since has the same.
    // Empty when it cannot be had (no /proc, a name longer than PATH_MAX) or the file was
    // removed by that name since it was opened.
    QByteArray location() const;
    // The kernel's number for the mount the open file is reached through (see
    // Plat::MountIds); -1 when unknown.
    int mountId() const { return mount_; }
    void close();

private:
    int fd_ = -1;
    int mount_ = -1;
    qint64 size_ = 0;
    qint64 got_ = 0;
    bool racy_ = false;
    FileReplace::Digest digest_;
};

// Reads a whole regular file (a symbolic link to one is followed) into text, tagged with
// src, and its dates. Returns true on failure (missing, not a regular file, unreadable, its
// size changed while it was read, too big for memory); text is then empty and dates are
// left as they were.
bool LireFichier(const QString& path, const TextEncoding& src, EncText& text, FileDates& dates);

// Test seam: a whole text (a file read whole, its decoded text) of more than this many
// bytes is refused as if memory had run out, which real memory exhaustion cannot be made
// to do reliably in a test. 0: no limit.
void setWholeTextLimit(qsizetype bytes);
// Throws std::bad_alloc when a whole text of this many bytes goes past that limit.
void checkWholeText(qsizetype bytes);

// Why a write failed.
struct WriteFailure {
    // Empty: the text came out empty, which is never written over a file.
    enum Kind { None, Unrepresentable, Io, Dates, Empty };
    Kind kind = None;
    // Unrepresentable: the first character the destination cannot hold, its UTF-16 index
    // in the text and its line (from 1; CR LF, LF and CR each end a line).
    char32_t character = 0;
    qsizetype index = -1;
    int line = 0;
    QString message;  // Io and Dates: the system's explanation
};

// The explanation of a character that cannot be written, shown under the encoding message
// (by the save, the batch report and orv-convert), in French as the rest of the program:
// "Le caractère « é » (U+00E9) de la ligne 1 n'existe pas dans l'encodage de destination.";
// a character that does not show as itself (a control, a combining mark…) by its code alone.
QString unwritableText(char32_t character, int line);

// Writes text in dest to path, through a temporary file in the same folder renamed over
// the target (an existing target keeps its permissions). When keepDates, the modification
// date is set to dates.mtime to the nanosecond when LireFichier filled dates, otherwise to
// dates.modified (an invalid date is left alone; Linux cannot set a creation
// date, which is no failure; the date goes on the temporary file before the rename). Returns
// true on failure: a text dest cannot represent is not written, and on any failure an
// existing target is left byte for byte as it was. why, when given, says why.
// With a group, the written file is handed to it under tag instead of being put in place:
// the group's commit puts it there (or reports that it could not). With a halt, a stop seen
// while writing also returns true (why left as it was), the new file dropped.
bool SauvFichier(const QString& path, const QString& text, const TextEncoding& dest, bool keepDates,
                 const FileDates& dates, WriteFailure* why = nullptr, FileReplace::Group* group = nullptr,
                 qsizetype tag = 0, Halt* halt = nullptr);

// ---- One file converted in place -----------------------------------------------------------
// What the batch does with one file, as a function: the validity test before anything is
// written (an invalid source is refused unless forced, and then converted cleaned), the
// "left untouched" rule (same encoding and the same text, or an empty file), an empty result
// never written, the strict write.

// Stopped: a stop was asked for while a file was converted; it is left as it was.
enum class Outcome { Written, Untouched, ReadFailed, EncodingFailed, WriteFailed, Stopped };

// The text read whole: rules apply. n is the last rule row. A text too big for memory is a
// read failure (nothing is written). The group and tag are used as by SauvFichier; why tells
// why a write failed. halt, when given, is looked at in every step: once it sees the stop the
// conversion ends with Stopped, the new file (if any) dropped and the target left as it was.
// Written back over the file read (dates), the target must still hold the bytes read when
// dates.racy: read.bytes must then be them.
Outcome ConvertWhole(EncText& read, int n, const QString& target, const InterfaceTh& th, bool force,
                     const FileDates& dates, WriteFailure* why = nullptr, FileReplace::Group* group = nullptr,
                     qsizetype tag = 0, Halt* halt = nullptr);

// Without rules, the processing of a text (decoding, line endings) is local: it can run
// piece by piece, from the file to its replacement, and a file of any size is converted in
// little memory. The snapshot applies no rule to rows 0..n:
bool convertsInPieces(const InterfaceTh& th, int n);

constexpr qsizetype kStreamPiece = qsizetype(1) << 20;
// For such a snapshot, the file opened in in converted as a stream: the same outcome, the
// same bytes and the same failure report as ConvertWhole of the whole file, with about
// pieceBytes of the file in memory at a time (a test makes it small to put piece borders
// everywhere). A file that may be left untouched is first looked through without writing.
// stop, when given, is looked at between two pieces: once it is set the conversion ends with
// Stopped, the new file dropped and the target left as it was, however big the file.
Outcome ConvertStream(SourceFile& in, const QString& target, const InterfaceTh& th, bool force,
                      const FileDates& dates, WriteFailure* why = nullptr, FileReplace::Group* group = nullptr,
                      qsizetype tag = 0, qsizetype pieceBytes = kStreamPiece,
                      const std::atomic<bool>* stop = nullptr);

// Test seam: called on the converting thread each time a piece of a file converted in pieces
// has been read, with the number read so far (both passes of a file looked through first),
// just before the stop is looked at. Set it only while nothing is converted.
void setPieceHook(std::function<void(qint64)> hook);

}  // namespace Engine
