/*
 * Remembers converted names for the whole batch but replaced originals only until the group
 * settles, and an opened entry matching either one counts as converted.
 */
#include "batch/convertedfiles.h"

namespace Batch {

bool ConvertedFiles::opened(const FileReplace::Group& group, const FileReplace::FileId& file,
                            const QByteArray& name) const {
    if (!name.isEmpty() && !names_.empty() && names_.count(name)) return true;
    if (!originals_.empty() && originals_.count(file)) return true;
    return group.made(file);
}

void ConvertedFiles::written(qsizetype tag, const QByteArray& name, const FileReplace::FileId& original) {
    waiting_.push_back({tag, name});
    if (!name.isEmpty()) names_.insert(name);
    originals_.insert(original);
}

void ConvertedFiles::settled(qsizetype failedTag) {
    // With failedTag 3, waiting tags 3 and 4 lose their names while 0 to 2 keep theirs.
    if (failedTag >= 0)
        for (const Waiting& w : waiting_)
            if (w.tag >= failedTag && !w.name.isEmpty()) names_.erase(w.name);
    waiting_.clear();
    originals_.clear();
}

}  // namespace Batch
