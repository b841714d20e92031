#pragma once
// The deck of a ramp piece drives a boat that sits on it: a propeller out of the water pushes
// nothing, so on its own a boat only coasts up a ramp and a steep track (45 degrees and more)
// stalls it halfway. While the player's boat touches the deck, heads up it and holds the
// throttle, the deck carries it up at the boat's own speed, gravity along the slope included.
// A piece tilted to a wall or past it (its deck facing sideways or down) carries nothing.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace iw {

class BoatController;

class RampDeck : public Component {
 public:
  static void describe();  // registers this type, its fields and its operations
  float minUp = 0.2f;       // the deck's up vector must point at least this far up (a 78-degree ramp)
  float minHeading = 0.3f;  // the boat's heading along the deck, cosine (a boat across it is not driven)
  float alignRate = 8;      // 1/s, how fast a driven boat's nose is pitched along the deck

  // The push along the deck (units/s^2) for a boat whose speed along it is `along`, given the
  // deck's forward and up vectors and the boat's heading, throttle, boost, top speed and
  // acceleration; zero where the deck carries nothing.
  static vec3 push(vec3 deckForward, vec3 deckUp, vec3 boatForward, float along, float throttle, float top,
                   float acceleration, float minUp = 0.2f, float minHeading = 0.3f);

  void onContactEnter(const Contact& c) override { drive(c); }
  void onContactStay(const Contact& c) override { drive(c); }

 private:
  void drive(const Contact& c);
};

}  // namespace iw
