#pragma once

// The output check lives in core, where the journal's exports reach it too; report code keeps
// calling it by its old name.
#include "core/outputpath.h"

namespace report {
namespace OutputPath = ::OutputPath;
}
