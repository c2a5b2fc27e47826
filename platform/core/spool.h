// A pipe shown as a growing file: a thread of its own reads the pipe into an unlinked temporary
// file (in $TMPDIR, else /tmp), which the program opens by its descriptor's path. Nothing is
// left behind, and memory stays bounded whatever the pipe's size.
#pragma once

#include <string>

namespace platform {

// When path names a pipe (a FIFO, `/dev/fd/N` of one), starts its spool and answers the path
// to open instead, after a short wait for the first page (or the pipe's end); otherwise, or
// when no spool can be made, answers path as it is.
std::string SpoolIfPipe(const std::string& path);

}  // namespace platform
