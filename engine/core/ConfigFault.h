// Configuration faults: a reference the scene data left unset. Require() throws; the engine
// ends the callback, logs one line naming object, component and callback, and goes on.
#pragma once

#include <stdexcept>
#include <string>

namespace engine {

class ConfigFault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

template <class T>
T& Require(T* pointer, const char* name) {
    if (!pointer) throw ConfigFault(std::string(name) + " is not set");
    return *pointer;
}

}  // namespace engine
