#include "jace/LocalScope.h"

namespace jace {
namespace {

struct ThreadScopes {
  int depth;
  JNIEnv* env;
};

// Read on every proxy operation: the initial-exec model makes that one load.
__attribute__((tls_model("initial-exec"))) thread_local ThreadScopes tScopes{0, nullptr};

}  // namespace

LocalScope::LocalScope() noexcept { ++tScopes.depth; }

LocalScope::~LocalScope() {
  if (--tScopes.depth == 0) tScopes.env = nullptr;
}

bool LocalScope::active() noexcept { return tScopes.depth > 0; }

JNIEnv* LocalScope::environment() noexcept { return tScopes.env; }

void LocalScope::keepEnvironment(JNIEnv* env) noexcept {
  if (tScopes.depth > 0) tScopes.env = env;
}

}  // namespace jace
