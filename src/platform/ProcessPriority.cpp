/*
 * Sets the nice value thread by thread, walking the process's task folder in /proc.
 */
#include "platform/ProcessPriority.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/resource.h>

namespace namido {

void SetHighPriority(bool high) {
    const int nice = high ? kHighPriorityNice : 0;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) {
        ::setpriority(PRIO_PROCESS, 0, nice);
        return;
    }
    while (const dirent* task = ::readdir(tasks)) {
        const int id = std::atoi(task->d_name);
        // "." and ".." convert to 0, which setpriority would take as the calling thread.
        if (id > 0)
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice);
    }
    ::closedir(tasks);
}

} // namespace namido
