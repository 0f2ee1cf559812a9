#pragma once

namespace namido {

// The nice value of the high-priority option.
inline constexpr int kHighPriorityNice = -5;

// High: every thread of the process runs at nice -5; normal: back to 0. Linux
// keeps a nice value per thread, so each running thread is changed, and
// threads started later inherit the value of the thread that starts them. A
// refusal (raising priority needs privilege) changes nothing and says nothing.
void SetHighPriority(bool high);

} // namespace namido
