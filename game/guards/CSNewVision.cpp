// CSNewVision: builds the sector when it starts and cuts it back at obstacles whenever it moved.
#include "game/guards/CSNewVision.h"

#include "engine/core/ConfigFault.h"
#include "engine/core/Registry.h"
#include "engine/core/Transform.h"
#include "engine/view/MeshFilter.h"
#include "game/guards/VisionSector.h"

TIPTOE_REGISTER(CSNewVision) {
    registry.Type<CSNewVision>("CSNewVision")
        .Field("angulo", &CSNewVision::angulo)
        .Field("rango", &CSNewVision::rango)
        .Field("meshFilter", &CSNewVision::meshFilter)
        .Field("oldPosition", &CSNewVision::oldPosition)
        .Field("oldRotation", &CSNewVision::oldRotation)
        .Field("oldScale", &CSNewVision::oldScale)
        .Field("initialPosition", &CSNewVision::initialPosition)
        .Field("initialUV", &CSNewVision::initialUV);
}

void CSNewVision::Start() {
    meshFilter = GetComponent<engine::MeshFilter>();
    Cono();
    initialPosition = engine::Require(meshFilter, "meshFilter").vertices;
    initialUV = meshFilter->uv;
}

void CSNewVision::FixedUpdate() {
    if (guards::TakeMovedPose(transform(), oldPosition, oldRotation, oldScale)) areaMesh();
}

// The uncut sector goes straight into the holder, reusing its storage.
void CSNewVision::Cono() {
    guards::BuildSector(angulo, rango, engine::Require(meshFilter, "meshFilter"));
}

// Refills the holder's mesh in place: positions and uvs cut back, triangles kept.
void CSNewVision::areaMesh() {
    guards::CutSector(transform(), initialPosition, initialUV, rango, engine::Require(meshFilter, "meshFilter"));
}
