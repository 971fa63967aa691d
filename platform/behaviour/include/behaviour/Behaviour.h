#pragma once
// The behaviour-tree runtime: tree assets, the tree component and system, tasks and variables.

#include "behaviour/Task.h"
#include "behaviour/Tasks.h"
#include "behaviour/Tree.h"
#include "behaviour/TreeAsset.h"
#include "behaviour/Variables.h"
