// A hook into the overlay for tests: the frame rate that the counter shows.
#pragma once

int ShownFps();
