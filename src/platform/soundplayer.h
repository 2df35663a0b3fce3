#pragma once
// The program's sounds as the desk plays them. A sound effect loads and plays through the
// event loop of the thread it lives in; here that is a thread of its own, so the main thread
// can wait for a sound's end without handling any of its own events meanwhile, and a sound
// that cannot start is known as such at once instead of being waited for.

#include <QString>

namespace SoundPlayer {

// Loads the resource's effect ahead of its first play (no wait).
void prepare(const QString& resource);
// Plays the resource (":/Bop.wav") at a volume 0..100, through a copy when it is still
// playing. False when it cannot start: no sound output, a file that does not load, the sound
// and its copy both still playing. With wait, returns when it has ended, or at the latest
// after its length plus a small margin (the sound then goes on alone). Main thread only.
bool play(const QString& resource, int volume, bool wait);

// The length of a WAV file's sound in milliseconds, from its header; -1 when the header
// cannot be read.
qint64 wavDurationMs(const QByteArray& wav);

}  // namespace SoundPlayer
