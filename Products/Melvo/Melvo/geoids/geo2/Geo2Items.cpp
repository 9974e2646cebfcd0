// The geo2 named items, units and ellipsoids.
