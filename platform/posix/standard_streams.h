#ifndef PLATFORM_POSIX_STANDARD_STREAMS_H_
#define PLATFORM_POSIX_STANDARD_STREAMS_H_

namespace platform {
namespace posix {

// Makes the standard streams safe to use whatever state the program was
// started in, before anything else opens a file: a closed standard input,
// output or error is opened on /dev/null, so it reads as the end of input
// or discards what is written, and no file of ours can take its number and
// be read as answers or written over with messages. A reader of the output
// that has gone away (`setup | head`) makes writes fail instead of ending
// the process, so the run still cleans up after itself.
void PrepareStandardStreams();

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_STANDARD_STREAMS_H_
