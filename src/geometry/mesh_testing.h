// A count of the meshes alive, for leak checks in tests.
#pragma once

// Meshes constructed and not yet destroyed.
int LiveMeshCount();
