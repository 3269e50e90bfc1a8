#ifndef PLATFORM_POSIX_HOST_LINKS_H_
#define PLATFORM_POSIX_HOST_LINKS_H_

#include <string>

namespace platform {
namespace posix {

// Whether host paths `a` and `b` name the same entry (links not followed).
bool SameEntry(const std::string& a, const std::string& b);

// Opens host path `inner` with `flags` when it lies below host folder
// `outer` by name and the kernel finds every link on the way below `outer`
// too (`outer`'s own links are followed, as LeadsOutOf follows them). -1
// with errno otherwise: ENOSYS where the kernel cannot say, EXDEV where
// `inner` is not below `outer` by name.
int OpenBelow(const std::string& inner, const std::string& outer, int flags);

// Whether the kernel finds host path `inner` inside host folder `outer`:
// the longest part of it that exists opens below `outer`, and the first
// name that does not is not there at all (not a dangling link, which
// LeadsOutOf counts as its target). False when it cannot tell.
bool InsideByKernel(const std::string& inner, const std::string& outer);

// The host path `host` with every link followed: the longest part of it that
// exists as realpath names it, then the rest as written. A link whose target
// is missing counts as its target, as a file made through it would land
// there. False when not even the root resolves, or the links go round.
bool Followed(const std::string& host, std::string* out, int links = 0);

// Whether host path `inner` lies in host folder `outer`, both followed. A
// "." or ".." left among names that do not exist (from a link's target)
// cannot be judged by name, and counts as leading out.
bool Inside(const std::string& inner, const std::string& outer);

}  // namespace posix
}  // namespace platform

#endif  // PLATFORM_POSIX_HOST_LINKS_H_
