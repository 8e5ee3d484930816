// Every object function of the C API, called with NULL for every pointer: for the tests that hold
// all 67 to one rule (before the start, every one returns 2014).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace drl::lumora::test {

struct ObjectCall {
  std::string name;
  std::function<int()> call;
};

// handle: the handle or index given to every int parameter.
std::vector<ObjectCall> everyObjectFunctionWithNulls(int handle);

}  // namespace drl::lumora::test
