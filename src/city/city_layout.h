// The city's layout, laid into the grid: the road network, the downtown box,
// the street-light strips and the order of the layout steps.
#pragma once

void LayRoad(int x, int z, int width, int depth);
int PlaceStreetLightStrip(int x, int z, int side);
// Both scans for sidewalk runs (beside roads along z, then along x), each run
// handed to PlaceStreetLightStrip.
void PlaceStreetLights();
// The whole layout: horizon colour, roads, downtown box, street lights, lots.
void GenerateCity();
