// GTrigger: halting the player with a dialogue, and letting it walk on.
#include "game/player/GTrigger.h"

#include "engine/anim/Animator.h"
#include "engine/core/ConfigFault.h"
#include "engine/core/GameObject.h"
#include "engine/core/Registry.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"

// Stops the tagged player's agent on entry and starts the dialogue, which later calls ResumePath
// to undo the halt. The entry acts on the object that walked in, while ResumePath acts on the
// Player field, so both must be the same object or the halted one stays put.
void GTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& entering = other.gameObject();
    if (!entering.CompareTag("Player")) return;
    engine::Require(entering.GetComponent<engine::NavMeshAgent>(), "Player's NavMeshAgent").Stop();
    engine::Require(Flowchart1, "Flowchart1").SetActive(true);
    engine::Require(entering.GetComponent<engine::Animator>(), "Player's Animator").SetBool("CanStop", true);
}

void GTrigger::ResumePath() {
    engine::GameObject& player = engine::Require(Player, "Player");
    engine::Require(player.GetComponent<engine::NavMeshAgent>(), "Player's NavMeshAgent").Resume();
    auto& animator = engine::Require(player.GetComponent<engine::Animator>(), "Player's Animator");
    // The entry raised CanStop; left up, it would stay set alongside CanWalk.
    animator.SetBool("CanStop", false);
    animator.SetBool("CanWalk", true);
}

TIPTOE_REGISTER(GTrigger) {
    registry.Type<GTrigger>("GTrigger")
        .Field("Flowchart1", &GTrigger::Flowchart1)
        .Field("Player", &GTrigger::Player)
        .Operation("ResumePath", &GTrigger::ResumePath);
}
