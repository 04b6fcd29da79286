#pragma once
// A build list or level file that cannot be used. The message names the file and the member at fault.
#include <stdexcept>
#include <string>

namespace content {

class ContentError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace content
