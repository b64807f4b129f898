#include "file_size_limit.h"

#include <csignal>
#include <sys/resource.h>

namespace fileio::testing {

FileSizeLimit::FileSizeLimit(long long bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        previous_ = limit.rlim_cur;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        set_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    if (set_ && ::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
        limit.rlim_cur = static_cast<rlim_t>(previous_);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace fileio::testing
