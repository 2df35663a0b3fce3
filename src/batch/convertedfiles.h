#pragma once
// Whether an entry of a batch leads to a file the batch has already converted: the one place
// that decides it. Each file is converted once in a batch (its converted text taken again as
// the source encoding would be garbled), and a file the batch did not convert is never skipped.
//
// Only what holds once the entry is opened decides, never what a lookup said earlier, nor the
// entry's path: an inode number seen at two moments may name two files (a number freed
// meanwhile is given again), one file may have had two numbers (a file system that numbers a
// file anew once the kernel forgot it), and a path through a link names the link, which may
// lead elsewhere by now. So an entry leads to a converted file when
// - the name its open file is reached by, every link resolved and taken within its file system
//   (its device and the path from that file system's root, whatever mount shows it), is the
//   name of a file the batch converted: a name holds one file at a time, and whatever stands
//   there now is the batch's replacement or a file saved there since over it;
// - or its open file is one of the new files the batch made, still at its name (two files that
//   exist at once never share device and inode), or one whose replacement waits in the group:
//   that original stands at its name until the group puts the replacement there.

#include <QByteArray>
#include <unordered_set>
#include <vector>

#include "platform/filereplace.h"

namespace Batch {

class ConvertedFiles {
public:
    // Once the entry is opened: file is the open file, name its name within its file system
    // (empty: unknown).
    bool opened(const FileReplace::Group& group, const FileReplace::FileId& file, const QByteArray& name) const;
    // The conversion of the file opened, named so within its file system, was handed to the
    // group under tag; original is the file it replaces.
    void written(qsizetype tag, const QByteArray& name, const FileReplace::FileId& original);
    // The group put its files in place, all of them (failedTag < 0) or those before failedTag:
    // the others are not converted, and are looked at again when an entry leads to them.
    void settled(qsizetype failedTag);

private:
    std::unordered_set<QByteArray> names_;
    struct Waiting {
        qsizetype tag;
        QByteArray name;
    };
    std::vector<Waiting> waiting_;
    std::unordered_set<FileReplace::FileId, FileReplace::FileIdHash> originals_;
};

}  // namespace Batch
