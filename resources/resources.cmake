# Made by tools/make_resources.py; paths relative to this folder, served under ":/".
set(ORV_RESOURCE_FILES
  Bop.wav
  Zoum.wav
  Pouet.wav
  PtitPointVert.png PtitPointVert@2x.png PtitPointVert@3x.png
  PtitPointJaune.png PtitPointJaune@2x.png PtitPointJaune@3x.png
  PtitPointGris.png PtitPointGris@2x.png PtitPointGris@3x.png
  DragDrop_128.png DragDrop_128@2x.png DragDrop_128@3x.png
  IconApp_128.png IconApp_128@2x.png IconApp_128@3x.png
  Kalvo_Logo_Lm.png Kalvo_Logo_Lm@2x.png Kalvo_Logo_Lm@3x.png
  Kalvo_Logo_Dm.png Kalvo_Logo_Dm@2x.png Kalvo_Logo_Dm@3x.png
)
# Qt's resource rule resolves its files from the including folder: give it whole paths.
list(TRANSFORM ORV_RESOURCE_FILES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
