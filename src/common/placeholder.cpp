// Replaced as the common procedures arrive.
