// VisionCone: builds the sector when it starts and cuts it back at obstacles whenever it moved.
#include "game/guards/VisionCone.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Transform.h"
#include "game/guards/VisionSector.h"

void VisionCone::Start() {
    meshFilter = GetComponent<engine::MeshFilter>();
    Cono();
    initialPosition = engine::Require(meshFilter, "meshFilter").vertices;
    initialUV = meshFilter->uv;
}

void VisionCone::FixedUpdate() {
    if (guards::TakeMovedPose(transform(), oldPosition, oldRotation, oldScale)) areaMesh();
}

// The uncut sector goes straight into the holder, reusing its storage.
void VisionCone::Cono() { guards::BuildSector(angulo, rango, engine::Require(meshFilter, "meshFilter")); }

// Refills the holder's mesh in place: positions and uvs cut back, triangles kept.
void VisionCone::areaMesh() {
    guards::CutSector(transform(), initialPosition, initialUV, rango, engine::Require(meshFilter, "meshFilter"));
}
