#include "batch/convertedfiles.h"

namespace Batch {

bool ConvertedFiles::opened(const FileReplace::Group& group, const FileReplace::FileId& file,
                            const QByteArray& path, const QByteArray& name) const {
    if (!name.isEmpty() && name != path && named(name)) return true;
    if (!originals_.empty() && originals_.count(file)) return true;
    return group.made(file);
}

void ConvertedFiles::written(qsizetype tag, const QByteArray& path, const QByteArray& name,
                             const FileReplace::FileId& original) {
    waiting_.push_back({tag, path, name});
    names_.insert(path);
    if (!name.isEmpty() && name != path) names_.insert(name);
    originals_.insert(original);
}

void ConvertedFiles::settled(qsizetype failedTag) {
    if (failedTag >= 0)
        for (const Waiting& w : waiting_) {
            if (w.tag < failedTag) continue;
            names_.erase(w.path);
            names_.erase(w.name);
        }
    waiting_.clear();
    originals_.clear();
}

}  // namespace Batch
