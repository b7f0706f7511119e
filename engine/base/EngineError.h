#pragma once
// The error that the engine raises, with a message for the user.
#include <stdexcept>

namespace tarvelo {

class TEngineError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace tarvelo
