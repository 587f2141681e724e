/*
 * Module 1's speech-prompt switch: when blinkDuringLearnerSpeech is true, a
 * card also flickers while the child model speaks.
 */
window.VelSpeechPromptConfig = {
  blinkDuringLearnerSpeech: false,
};
