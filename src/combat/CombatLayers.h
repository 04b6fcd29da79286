#pragma once
// The layers of the colliders that come by the hundred, and the pairs of them a level's physics ignores.
// In each ignored pair neither side does anything with the other: a shot acts on an enemy's hit box (an
// enemy bullet on a crowd body too), a body on enemies, allies and obstacles, an enemy's wake volumes
// wait for the tagged crowd centre, and the crowd centre and the road follower act on gates, corners and
// the finish, never on the crowd's own bodies. Leaving those pairs out changes only what the search
// costs.
inline constexpr int kShotLayer = 8;          // the crowd's shots
inline constexpr int kEnemyBulletLayer = 9;   // the shooting enemies' bullets
inline constexpr int kMemberLayer = 10;       // the crowd's bodies
inline constexpr int kEnemyWakeLayer = 11;    // an enemy's range, run, shoot and chase volumes
inline constexpr int kCrowdCentreLayer = 12;  // the crowd centre's and the road follower's triggers

// On the running engine's physics.
void IgnoreHarmlessLayerPairs();
