// csAreaVision: builds the sector when it starts and cuts it back at obstacles whenever it moved.
#include "game/guards/csAreaVision.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/view/MeshFilter.h"
#include "game/guards/VisionSector.h"

TIPTOE_REGISTER(csAreaVision) {
    registry.Type<csAreaVision>("csAreaVision")
        .Field("angulo", &csAreaVision::angulo)
        .Field("rango", &csAreaVision::rango)
        .Field("meshFilter", &csAreaVision::meshFilter)
        .Field("oldPosition", &csAreaVision::oldPosition)
        .Field("oldRotation", &csAreaVision::oldRotation)
        .Field("oldScale", &csAreaVision::oldScale)
        .Field("initialPosition", &csAreaVision::initialPosition)
        .Field("initialUV", &csAreaVision::initialUV);
}

void csAreaVision::Start() {
    meshFilter = GetComponent<engine::MeshFilter>();
    Cono();
    initialPosition = engine::Require(meshFilter, "meshFilter").vertices;
    initialUV = meshFilter->uv;
}

void csAreaVision::FixedUpdate() {
    if (guards::TakeMovedPose(transform(), oldPosition, oldRotation, oldScale)) areaMesh();
}

// The uncut sector goes straight into the holder, reusing its storage.
void csAreaVision::Cono() {
    guards::BuildSector(angulo, rango, engine::Require(meshFilter, "meshFilter"));
}

// Refills the holder's mesh in place: positions and uvs cut back, triangles kept.
void csAreaVision::areaMesh() {
    guards::CutSector(transform(), initialPosition, initialUV, rango, engine::Require(meshFilter, "meshFilter"));
}
