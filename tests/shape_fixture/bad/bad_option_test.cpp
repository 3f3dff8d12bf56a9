// An empty set-up that takes no frame and changes nothing.
void SetUp() {}
