"""Writes assets/scenes/MainMenu.json: the main menu, showroom, level slider and settings."""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from levels import card_text  # noqa: E402  the cards and the level scene share one table
NAVY="#0c1b2ee6"; NAVY2="#13294a"; ACCENT="#ff8a1e"; ACCENT2="#ffb347"; TEAL="#1fc7c1"; WHITE="#ffffff"; MUTED="#9fb3c8"
ids=set()
def rt(size=(100,100), pos=(0,0), amin=(0.5,0.5), amax=None, pivot=(0.5,0.5)):
    return {"type":"RectTransform","anchorMin":list(amin),"anchorMax":list(amax or amin),"pivot":list(pivot),"sizeDelta":list(size),"anchoredPosition":list(pos)}
def stretch(): return {"type":"RectTransform","anchorMin":[0,0],"anchorMax":[1,1],"pivot":[0.5,0.5],"sizeDelta":[0,0],"anchoredPosition":[0,0]}
def img(color, radius=0, grad=None, shadow=None, outline=None, **kw):
    c={"type":"Image","color":color,"cornerRadius":radius}
    if grad: c["gradientColor"]=grad
    if shadow: c["shadowColor"]=shadow; c["shadowSoftness"]=14; c["shadowOffset"]=[0,-5]
    if outline: c["outlineWidth"]=outline[0]; c["outlineColor"]=outline[1]
    c.update(kw); return c
def txt(s, size=24, color=WHITE, align="MiddleCenter", bold=False, **kw):
    c={"type":"Text","text":s,"fontSize":size,"color":color,"alignment":align,"raycastTarget":False}
    if bold: c["fontStyle"]="Bold"
    c.update(kw); return c
def ent(name, comps, children=None, id=None, active=True, **kw):
    e={"name":name,"components":comps}
    if id: assert id not in ids, id; ids.add(id); e["id"]=id
    if not active: e["active"]=False
    if children: e["children"]=children
    e.update(kw); return e
def call(op, *args, comp="MainMenuHandler", target="menu"):
    b={"entity":target,"component":comp,"op":op}
    if args: b["args"]=list(args)
    return b
def ref(i): return {"ref":i}
def click(): return call("ButtonClip")
def button(name, label, size, pos, onclick, id=None, amin=(0.5,0.5), color=ACCENT, grad=ACCENT2, fsize=26, tcolor="#1a1205", active=True, hotkey=None, radius=16):
    b={"type":"Button","onClick":[click()]+onclick}
    if hotkey: b["hotkey"]=hotkey
    return ent(name,[rt(size,pos,amin),img(color,radius,grad=grad,shadow="#00000066"),b],
               [ent("Label",[stretch(),txt(label,fsize,tcolor,bold=True,shadow=False)])],id=id,active=active)
def ghost(name,label,size,pos,onclick,id=None,amin=(0.5,0.5),fsize=22,active=True,hotkey=None):
    return button(name,label,size,pos,onclick,id=id,amin=amin,color="#ffffff1f",grad="#ffffff08",fsize=fsize,tcolor=WHITE,active=active,hotkey=hotkey)
def panel(name, id, children, active=False, comps=None):
    return ent(name,[stretch()]+(comps or []),children,id=id,active=active)

# ---------------- main panel (Menus[0]) ----------------
# The showroom opens on the boat the player rides (owned, with its start buttons), not on the
# last one browsed.
to_selected=[call("ReturnToSelectedCar"),call("ShowSelected",comp="PlayerCarsSpecUI",target="specs")]
main_buttons=[("Play","PLAY",[call("EnableMenu",ref("levels")),call("playstat")],ACCENT),
              ("FreeMode","FREE MODE",[call("EnableMenu",ref("showroom"))]+to_selected+[call("SpawnCar")],None),
              ("Showroom","SHOWROOM",[call("EnableMenu",ref("showroom"))]+to_selected+[call("SpawnCar")],None),
              ("Settings","SETTINGS",[call("EnableMenu",ref("settingsPanel"))],None)]
mb=[]
y=70
for n,l,oc,col in main_buttons:
    if col: mb.append(button(n,l,(360,78),(0,y),oc,fsize=30))
    else: mb.append(ghost(n,l,(360,64),(0,y),oc,fsize=24))
    y-=84 if col else 76
mb.append(ghost("MoreApps","MORE GAMES",(172,52),(-94,y-6),[call("moreapps")],fsize=18))
mb.append(ghost("RateUs","RATE US",(172,52),(94,y-6),[call("rateus")],fsize=18))
mb.append(ghost("Exit","EXIT",(360,52),(0,y-70),[call("EnableMenu",ref("exit")),call("ExitButton")],fsize=18,hotkey="Escape"))
mainPanel=panel("MainPanel","main",[
    # Full height on any screen: a 4:3 tablet's canvas is taller than 720.
    ent("SideBar",[rt((460,0),(0,0),(0,0),amax=(0,1),pivot=(0,0.5)),img("#07111fd0",0,grad="#0c213ad0")],[
        ent("Title",[rt((420,90),(0,250)),txt("IRONWAKE",68,WHITE,bold=True,outline=True,outlineColor="#00000066",outlineWidth=2)]),
        ent("Tagline",[rt((420,30),(0,198)),txt("RAM  ·  WRECK  ·  RULE THE WAVES",17,ACCENT2,bold=True)]),
        ent("Rule",[rt((300,3),(0,176)),img(ACCENT,1.5)]),
        # Raised so EXIT stays on a wide phone's canvas (under 660 high) with room below it.
        ent("Buttons",[rt((420,420),(0,34))],mb),
    ]),
    ent("Hint",[rt((520,32),(-24,24),(1,0),pivot=(1,0)),txt("Drag to turn the boat  ·  scroll to zoom",16,MUTED,"LowerRight"),
                {"type":"DeviceText","desktopText":"Drag to turn the boat  ·  scroll to zoom","touchText":"Drag to turn the boat"}]),
],active=True)

# ---------------- showroom (Menus[1]) ----------------
boats=[("STRIKER","Speedboat — quick and nimble",151,8.5,8),("BULWARK","Gunboat — heavy ram, steady",130,7.2,6.5),
       ("WRAITH","Hovercraft — fastest on the water",166,9.5,7.5),("IRONCLAD","Armoured — built to take hits",115,6.2,5.5)]
def bar(name,label,value,frac,y):
    return ent(name,[rt((340,40),(0,y))],[
        ent("Label",[rt((150,22),(-95,10)),txt(label,15,MUTED,"MiddleLeft",bold=True)]),
        ent("Value",[rt((120,22),(110,10)),txt(value,15,WHITE,"MiddleRight",bold=True)]),
        ent("Track",[rt((340,8),(0,-10)),img("#ffffff22",4)]),
        ent("Fill",[rt((340,8),(0,-10)),img(TEAL,4,grad="#7ff0ea",imageType="Filled",fillMethod="Horizontal",fillOrigin=0,fillAmount=round(frac,3))]),
    ])
specs=[]
for i,(n,d,sp,ha,br) in enumerate(boats):
    specs.append(ent(f"Spec{i}",[rt((380,300),(32,-10),(0,0.5),pivot=(0,0.5)),img("#0a1729d8",18,grad="#10243fd8",shadow="#00000055")],[
        ent("Name",[rt((340,50),(0,108)),txt(n,40,WHITE,"MiddleLeft",bold=True)]),
        ent("Desc",[rt((340,24),(0,72)),txt(d,16,ACCENT2,"MiddleLeft")]),
        bar("Speed","TOP SPEED",f"{sp} km/h",sp/180,20),
        bar("Handling","HANDLING",f"{ha:g} / 10",ha/10,-30),
        bar("Braking","BRAKING",f"{br:g} / 10",br/10,-80),
        ent("Index",[rt((340,20),(0,-126)),txt(f"BOAT {i+1} OF 4",13,MUTED,"MiddleLeft")]),
    ],id=f"spec{i}",active=False))
arrow_next=[call("PositiveCarIndex"),call("PositiveCarIndex",comp="PlayerCarsSpecUI",target="specs")]
arrow_prev=[call("NegativeCarIndex"),call("NegativeCarIndex",comp="PlayerCarsSpecUI",target="specs")]
showroom=panel("ShowroomPanel","showroom",[
    ent("Header",[rt((600,60),(0,-28),(0.5,1),pivot=(0.5,1))],[
        ent("Title",[stretch(),txt("SHOWROOM",40,WHITE,bold=True)])]),
    ent("Specs",[rt((460,340),(0,0),(0,0.5),pivot=(0,0.5)),{"type":"PlayerCarsSpecUI","List":[f"spec{i}" for i in range(4)]}],specs,id="specs"),
    # Under the boat, from the bottom, near enough together to keep clear of the buttons on the
    # right on a 4:3 tablet.
    button("PrevBoat","<",(76,76),(-90,110),arrow_prev,amin=(0.5,0),fsize=40,color="#ffffff26",grad="#ffffff10",tcolor=WHITE,radius=38,hotkey="Left"),
    button("NextBoat",">",(76,76),(90,110),arrow_next,amin=(0.5,0),fsize=40,color="#ffffff26",grad="#ffffff10",tcolor=WHITE,radius=38,hotkey="Right"),
    ent("Actions",[rt((400,330),(-32,40),(1,0),pivot=(1,0))],[
        button("BuyButton","BUY FOR\n3000",(360,96),(0,-100),[call("BuyCar")],id="buy",fsize=26,active=False),
        # Shown by a refused purchase, with how much is missing.
        ent("NotEnough",[rt((360,66),(0,-6)),img("#c0392bee",14,grad="#922b21ee",shadow="#00000066")],[
            ent("Message",[stretch(),txt("",19,WHITE,bold=True,lineSpacing=1.1)],id="notEnoughText")],id="notEnough",active=False),
        # While the boat on show is for sale: why START is missing and the way back to a boat owned.
        ent("NotOwned",[rt((360,52),(0,62)),img("#0a1729d8",14)],[
            ent("Message",[stretch(),txt("Not yours yet: BUY it to ride it,\nor press < > to pick a boat you own",15,"#ffe8a3",bold=True,lineSpacing=1.1)])],
            id="notOwned",active=False),
        ent("SelectGroup",[rt((400,330),(0,0))],[
            button("PlayLevel","START LEVEL",(360,76),(0,110),[call("SelectCarAndGo")],id="playLevel",fsize=28),
            ent("EnemyRow",[rt((360,70),(0,20)),img("#0a1729d8",14)],[
                ent("Caption",[rt((190,26),(-75,12)),txt("FREE MODE ENEMIES",15,MUTED,"MiddleLeft",bold=True)]),
                ent("Hint",[rt((190,22),(-75,-12)),txt("1 enemy boat",14,MUTED,"MiddleLeft")],id="enemiesHint"),
                # Finger-sized: 60 canvas pixels are about 7 mm on a phone.
                ghost("Minus","-",(60,60),(50,0),[call("EnemyNegativeCarIndex")],fsize=32),
                ent("Count",[rt((40,48),(100,0)),txt("0",30,WHITE,bold=True)],id="count"),
                ghost("Plus","+",(60,60),(150,0),[call("EnemyPositiveCarIndex")],fsize=32),
            ]),
            ghost("FreeRide","START FREE MODE",(360,60),(0,-60),[call("SelectCarAndGo_FreeMode")],fsize=20),
        ],id="select",active=False),
    ]),
    ghost("Back","BACK",(160,64),(32,28),[call("BackButtonToLevelSelection"),call("Backstat1"),call("EnableMenu",ref("main"))],amin=(0,0),fsize=18,hotkey="Escape"),
])
# Back button anchored bottom-left needs a pivot; fix afterwards
showroom["children"][-1]["components"][0]["pivot"]=[0,0]

# ---------------- exit confirmation (Menus[2]) ----------------
exitPanel=panel("ExitPanel","exit",[
    ent("Shade",[stretch(),img("#000000a0")]),
    ent("Dialog",[rt((520,260)),img(NAVY,22,grad="#17345c",shadow="#00000088",outline=(1.5,"#ffffff22"))],[
        ent("Question",[rt((460,60),(0,60)),txt("Leave Ironwake?",34,WHITE,bold=True)]),
        ent("Sub",[rt((460,30),(0,18)),txt("Your boats and progress are saved.",18,MUTED)]),
        # Staying is the bright, focused choice; QUIT is plain.
        ghost("Yes","QUIT",(200,64),(-112,-62),[call("QuitGame")],fsize=24),
        button("No","STAY",(200,64),(112,-62),[call("ButtonNO"),call("EnableMenu",ref("main"))],fsize=24,hotkey="Escape",id="exitStay"),
    ]),
])

# ---------------- level selection (Menus[3]) ----------------
cards=[]; locks=[]
CW,CH,GAP=210,300,28
for i in range(10):
    x=GAP+i*(CW+GAP)
    lock=ent("Lock",[stretch(),img("#08121fff",20)],[
        ent("Shackle",[rt((40,34),(0,40)),img("#00000000",14,outline=(6,"#c9d6e6"),raycastTarget=False)]),
        ent("Body",[rt((64,50),(0,8)),img("#c9d6e6",10,grad="#8a9bb0",raycastTarget=False)]),
        ent("Locked",[rt((180,30),(0,-50)),txt("LOCKED",20,"#c9d6e6",bold=True)]),
        ent("HowTo",[rt((180,40),(0,-82)),txt(f"Win level {i} to open",13,MUTED)]),
    ],id=f"lock{i}")
    locks.append(f"lock{i}")
    hue=["#1e6fd9","#1fa1c7","#17b08a","#6cb33f","#d9a21e","#e0762a","#d9463b","#b8327a","#7d3fc2","#4a4fd0"][i]
    cards.append(ent(f"Level{i}",[rt((CW,CH),(x,0),(0,0.5),pivot=(0,0.5)),img(hue,20,grad="#0b1626",shadow="#00000070"),
        # A locked card is a button that takes no press; it stays opaque, the lock says why.
        {"type":"Button","onClick":[click()]+to_selected+[call("SelectLevel",i),call("EnableMenu",ref("showroom"))],
         "colors":{"disabledColor":[0.8,0.8,0.8,1]}}],[
        ent("Number",[rt((CW,120),(0,50)),txt(str(i+1),96,WHITE,bold=True,outline=True,outlineColor="#00000044")]),
        ent("Caption",[rt((CW,30),(0,-30)),txt("LEVEL",20,"#ffffffcc",bold=True)]),
        ent("Enemies",[rt((CW-20,44),(0,-104)),txt(card_text(i),15,"#ffffffb0")]),
        # the level's best, filled in by SliderMenu once the level has been won
        # two lines: the best time, then the fastest ram
        ent("Best",[rt((CW-16,42),(0,-66)),txt("",16,"#ffd166",bold=True,outline=True,outlineColor="#00000066",lineSpacing=1.0)],id=f"best{i}",active=False),
        lock]),)
content_w=GAP+10*(CW+GAP)
levels=panel("LevelPanel","levels",[
    ent("Shade",[stretch(),img("#06101ccc")]),
    ent("Header",[rt((700,60),(0,-28),(0.5,1),pivot=(0.5,1))],[ent("Title",[stretch(),txt("SELECT LEVEL",40,WHITE,bold=True)])]),
    ent("Sub",[rt((700,28),(0,-88),(0.5,1),pivot=(0.5,1)),txt("Destroy every enemy boat before the clock runs out",17,MUTED)]),
    ent("ScrollView",[rt((1040,360),(0,10)),{"type":"ScrollRect","content":"levelContent","viewport":"viewport","horizontal":True,"vertical":False,
            "movementType":"Elastic","inertia":True,"horizontalScrollbar":"levelBar"},{"type":"RectMask2D"}],[
        ent("Viewport",[stretch(),{"type":"RectMask2D"}],[
            ent("Content",[rt((content_w,CH+20),(0,0),(0,0.5),pivot=(0,0.5))],cards,id="levelContent")],id="viewport"),
    ],id="scroll"),
    ent("Scrollbar",[rt((600,10),(0,-190)),img("#ffffff18",5),{"type":"Scrollbar","handleRect":"levelHandle","direction":"LeftToRight","size":0.1,"value":0}],[
        ent("Sliding",[stretch()],[ent("Handle",[rt((0,0),(0,0),(0,0),(0.2,1)),img(ACCENT,5)],id="levelHandle")])],id="levelBar"),
    ent("ScrollButtons",[rt((1200,80),(0,10))],[
        button("Previous","<",(64,64),(0,0),[call("PreviousButton",comp="SliderMenu",target="slider")],fsize=34,color="#ffffff26",grad="#ffffff10",tcolor=WHITE,radius=32),
        button("Next",">",(64,64),(0,0),[call("NextButton",comp="SliderMenu",target="slider")],fsize=34,color="#ffffff26",grad="#ffffff10",tcolor=WHITE,radius=32),
    ],id="scrollButtons"),
    ghost("Back","BACK",(160,64),(32,28),[call("Backstat"),call("EnableMenu",ref("main"))],amin=(0,0),fsize=18,hotkey="Escape"),
],comps=[{"type":"SliderMenu","SliderMenuCanvas":"canvas","ScrollObject":"scroll","Slides":[f"card{i}" for i in range(10)],
          "Slide_Locks":locks,"Slide_Bests":[f"best{i}" for i in range(10)],"ScrollType":"Horizontal","ShowHorizontalScrollbar":True,"HorizontalScrollbar":"levelBar",
          "ScrollWithButtons":True,"ScrollButtons":"scrollButtons","NextButtonMargin":[0,20,0,0],"PreviousButtonMargin":[0,0,0,20],
          "ButtonTransition":0.18,"SliderMagnet":True,"MagnetTransition":0.12}])
levels["components"][-1]["Slides"]=[f"card{i}" for i in range(10)]
for i,c in enumerate(cards): c["id"]=f"card{i}"
levels["children"][-1]["components"][0]["pivot"]=[0,0]
ids.add("slider"); levels["id"]="levels"
# the SliderMenu lives on the level panel entity; bindings need its id
levels_id="levels"

# ---------------- settings (Menus[4]) ----------------
def slider(name,label,y,id,op,value=1.0):
    return ent(name,[rt((520,64),(0,y))],[
        ent("Label",[rt((200,30),(-160,0)),txt(label,20,WHITE,"MiddleLeft",bold=True)]),
        ent("Slider",[rt((300,36),(100,0)),{"type":"Slider","fillRect":id+"Fill","handleRect":id+"Handle","minValue":0,"maxValue":1,"value":value,
                      "onValueChanged":[{"entity":"settingsPanel","component":"Settings","op":op}]}],[
            ent("Track",[rt((300,10)),img("#ffffff22",5)]),
            ent("FillArea",[rt((284,10))],[ent("Fill",[rt((0,0),(0,0),(0,0),(1,1)),img(TEAL,5,grad="#7ff0ea")],id=id+"Fill")]),
            ent("HandleArea",[rt((284,36))],[ent("Handle",[rt((30,30),(0,0),(1,0.5)),img(WHITE,15,shadow="#00000066")],id=id+"Handle")]),
        ],id=id),
    ])
# A switch reads plainly ON (lit pill) or OFF (dim track, muted caption), never both.
def switch(toggleid,checkid,pos,on,bindings):
    return ent("Toggle",[rt((64,36),pos),img("#ffffff22",18),{"type":"Toggle","graphic":checkid,"offGraphic":checkid+"Off","isOn":on,
         "onValueChanged":bindings}],[
        ent("Off",[stretch(),txt("OFF",14,MUTED,bold=True,shadow=False)],id=checkid+"Off"),
        ent("Check",[rt((56,28)),img(TEAL,14,grad="#7ff0ea",raycastTarget=False)],[ent("Tick",[stretch(),txt("ON",14,"#06222a",bold=True,shadow=False)])],id=checkid)],id=toggleid)
def toggle_row(name,label,y,op,checkid,toggleid,on=False):
    return ent(name,[rt((520,44),(0,y))],[
        ent("Label",[rt((360,30),(-80,0)),txt(label,20,WHITE,"MiddleLeft",bold=True)]),
        switch(toggleid,checkid,(200,0),on,[{"entity":"settingsPanel","component":"Settings","op":op}]),
    ])
def quality(name,label,x,op,markid):
    return ent(name,[rt((150,50),(x,-214)),img("#ffffff1c",14,grad="#ffffff08"),{"type":"Button","onClick":[click(),{"entity":"settingsPanel","component":"Settings","op":op}]}],[
        ent("Label",[stretch(),txt(label,20,WHITE,bold=True,shadow=False)]),
        ent("Mark",[rt((150,5),(0,-22)),dict(img(ACCENT,2.5,raycastTarget=False),enabled=False)],id=markid)])
settings=panel("SettingsPanel","settings",[
    ent("Shade",[stretch(),img("#000000a0")]),
    ent("Dialog",[rt((640,600),(0,-32)),img(NAVY,24,grad="#17345c",shadow="#00000088",outline=(1.5,"#ffffff22"))],[
        ent("Title",[rt((560,56),(0,252)),txt("SETTINGS",38,WHITE,bold=True)]),
        slider("Sounds","SOUND EFFECTS",198,"soundSlider","OnSoundValueChange"),
        slider("Music","MUSIC",152,"musicSlider","OnMusicValueChange"),
        slider("Steering","STEERING",106,"steerSlider","OnSteerSenstivtyValueChange"),
        slider("Shake","CAMERA SHAKE",60,"shakeSlider","OnCameraShakeValueChange"),
        toggle_row("CalmSea","CALM SEA",18,"OnCalmSeaChange","calmCheck","calmToggle"),
        toggle_row("RamAssist","RAM ASSIST",-22,"OnRamAssistChange","ramAssistCheck","ramAssistToggle",on=True),
        toggle_row("ColourBlind","COLOUR-BLIND PALETTE",-62,"OnColourBlindChange","paletteCheck","paletteToggle"),
        toggle_row("LargeText","LARGE TEXT",-102,"OnLargeTextChange","largeTextCheck","largeTextToggle"),
        toggle_row("Recommended","RECOMMENDED SETTINGS",-142,"RecomendedSenstivty","check","toggle",on=True),
        ent("QualityCaption",[rt((520,24),(0,-176)),txt("GRAPHICS QUALITY",15,MUTED,bold=True)]),
        quality("Low","LOW",-165,"GraphicsLow","markLow"),
        quality("Medium","MEDIUM",0,"GraphicsMedium","markMedium"),
        quality("High","HIGH",165,"GraphicsHigh","markHigh"),
        ghost("Controls","CONTROLS",(200,48),(-110,-268),[click(),call("EnableMenu",ref("controlsPanel"))],fsize=20),
        ghost("Close","DONE",(200,48),(110,-268),[call("EnableMenu",ref("main"))],fsize=20,hotkey="Escape"),
    ]),
],comps=[{"type":"Settings","IsMainMenu":True,"SoundsSlider":"soundSlider","MusicSlider":"musicSlider","SteerSenstivitySlider":"steerSlider",
          "SteerSenstivityToggle":"toggle","low":"markLow","medium":"markMedium","high":"markHigh",
          "CalmSeaToggle":"calmToggle","CameraShakeSlider":"shakeSlider","RamAssistToggle":"ramAssistToggle",
          "ColourBlindToggle":"paletteToggle","LargeTextToggle":"largeTextToggle"}])
settings["id"]="settingsPanel"; ids.add("settingsPanel")

# ---------------- controls (Menus[6]) ----------------
def key_row(name,label,y,op,textid,padop,padid):
    def box(bname,x,w,bop,tid,size):
        return ent(bname,[rt((w,46),(x,0)),img("#ffffff1c",12,grad="#ffffff08",outline=(1.5,"#ffffff33")),
                   {"type":"Button","onClick":[click(),{"entity":"controlsPanel","component":"ControlsSettings","op":bop}]}],[
            ent("Text",[stretch(),txt("",size,"#ffe8a3",bold=True,shadow=False)],id=tid)])
    return ent(name,[rt((660,52),(0,y))],[
        ent("Label",[rt((220,30),(-220,0)),txt(label,20,WHITE,"MiddleLeft",bold=True)]),
        box("Key",15,190,op,textid,20),
        box("Pad",225,210,padop,padid,18),
    ])
def column_caption(label,x,w):
    return ent(label.title(),[rt((w,24),(x,222)),txt(label,15,MUTED,bold=True)])
controls=panel("ControlsPanel","controlsPanel",[
    ent("Shade",[stretch(),img("#000000a0")]),
    ent("Dialog",[rt((720,600),(0,-32)),img(NAVY,24,grad="#17345c",shadow="#00000088",outline=(1.5,"#ffffff22"))],[
        ent("Title",[rt((560,56),(0,260)),txt("CONTROLS",38,WHITE,bold=True)]),
        column_caption("KEY",15,190),
        column_caption("GAMEPAD",225,210),
        key_row("Accelerate","ACCELERATE",184,"ListenAccelerate","keyAccel","ListenPadAccelerate","padAccel"),
        key_row("Reverse","REVERSE",128,"ListenReverse","keyReverse","ListenPadReverse","padReverse"),
        key_row("Left","STEER LEFT",72,"ListenLeft","keyLeft","ListenPadLeft","padLeft"),
        key_row("Right","STEER RIGHT",16,"ListenRight","keyRight","ListenPadRight","padRight"),
        key_row("Boost","BOOST",-40,"ListenBoost","keyBoost","ListenPadBoost","padBoost"),
        ent("AutoAccelerate",[rt((660,50),(0,-96))],[
            ent("Label",[rt((360,30),(-150,0)),txt("AUTO-ACCELERATE",20,WHITE,"MiddleLeft",bold=True)]),
            switch("autoToggle","autoCheck",(240,0),False,[{"entity":"controlsPanel","component":"ControlsSettings","op":"OnAutoAccelerateChange"}]),
        ]),
        ent("Prompt",[rt((640,56),(0,-154)),txt("",16,MUTED)],id="controlsPrompt"),
        ghost("Reset","RESET ALL",(200,54),(-110,-246),[click(),{"entity":"controlsPanel","component":"ControlsSettings","op":"ResetKeys"}],fsize=20),
        ghost("Close","DONE",(200,54),(110,-246),[call("EnableMenu",ref("settingsPanel"))],fsize=20,hotkey="Escape"),
    ]),
],comps=[{"type":"ControlsSettings","AccelerateKey":"keyAccel","ReverseKey":"keyReverse","LeftKey":"keyLeft","RightKey":"keyRight",
          "BoostKey":"keyBoost","AcceleratePad":"padAccel","ReversePad":"padReverse","LeftPad":"padLeft","RightPad":"padRight",
          "BoostPad":"padBoost","PromptText":"controlsPrompt","AutoAccelerateToggle":"autoToggle"}])

# ---------------- quality wait (Menus[5]) ----------------
wait=panel("QualityWaitPanel","wait",[
    ent("Shade",[stretch(),img("#000000b0")]),
    ent("Box",[rt((420,140)),img(NAVY,20,shadow="#00000088")],[ent("Text",[stretch(),txt("Applying graphics settings…",24,WHITE,bold=True)])]),
])

# ---------------- loading screen ----------------
loadingPanel=ent("LoadingScreen",[stretch(),img("#06101c",0,grad="#0f2a4a")],[
    ent("Title",[rt((800,90),(0,90)),txt("IRONWAKE",72,WHITE,bold=True)]),
    ent("Status",[rt((800,30),(0,20)),txt("Fuelling up and heading out…",22,ACCENT2)]),
    ent("BarTrack",[rt((640,14),(0,-40)),img("#ffffff1c",7)]),
    ent("Bar",[rt((640,14),(0,-40)),img(ACCENT,7,grad=ACCENT2,imageType="Filled",fillMethod="Horizontal",fillOrigin=0,fillAmount=0)],id="loadingBar"),
    ent("Tip",[rt((900,60),(0,-120)),txt("Tip: ram at full speed — damage grows with the speed of the hit. Grab the shield before charging an ironclad.",18,MUTED)]),
],id="loading",active=False)

# ---------------- top bar ----------------
# Sized for a balance of up to seven digits, the coin and the caption to its left.
topbar=ent("TopBar",[rt((240,56),(-24,-20),(1,1),pivot=(1,1)),img("#07111fd0",28,outline=(1.5,"#ffffff1f"))],[
    ent("Coin",[rt((34,34),(-88,0)),img("#ffc93c",17,grad="#e08a00",outline=(2,"#fff1b0"))]),
    ent("Caption",[rt((150,20),(18,10)),txt("BALANCE",12,MUTED,"MiddleLeft",bold=True)]),
    ent("Currency",[rt((150,30),(18,-8)),txt("0",26,WHITE,"MiddleLeft",bold=True)],id="currency"),
])

slider_comp=levels["components"].pop()
settings_comp=settings["components"].pop()
# The arrow keys and the d-pad walk the buttons of whichever of these panels is open.
def focus(p, first=None):
    c={"type":"FocusGroup"}
    if first: c["firstSelected"]=first
    p["components"].append(c)
for p in (mainPanel,levels,settings,controls): focus(p)
focus(showroom,"playLevel")  # RACE LEVEL when the boat is owned, else the first button
focus(exitPanel,"exitStay")  # a stray Return keeps the player in the game
# The level cards are walked one by one; the scroll arrows are for the pointer.
for b in levels["children"]:
    if b["name"]=="ScrollButtons":
        for arrow in b["children"]:
            arrow["components"][2]["navigable"]=False
canvas=ent("Canvas",[slider_comp,settings_comp,{"type":"RectTransform"},{"type":"Canvas","sortingOrder":0},
    {"type":"CanvasScaler","uiScaleMode":"ScaleWithScreenSize","referenceResolution":[1280,720],"matchWidthOrHeight":0.5}],
    [mainPanel,showroom,exitPanel,levels,settings,controls,wait,topbar,loadingPanel],id="canvas")

# ---------------- 3D showroom ----------------
world=[
    ent("Main Camera",[{"type":"Camera","fieldOfView":42,"nearClipPlane":0.1,"farClipPlane":800,"clearFlags":"Skybox"},
        {"type":"CameraRotate","targetObject":"camTarget","targetOffset":[0,0,0],"averageDistance":11,"minDistance":6,"maxDistance":18,
         "xSpeed":120,"ySpeed":80,"yMinLimit":2,"yMaxLimit":40,"zoomSpeed":20,"zoomDampening":5,"rotateOnOff":1}],
        # Authored where the orbit set-up puts it (it reads the yaw unsigned): no swing on entry.
        id="camera",tag="MainCamera",position=[-4.68,3.26,-9.59],euler=[14,26,0]),
    ent("Environment",[{"type":"Environment","ambient":"#4a5a70","fogMode":"Linear","fogColor":"#b9cfe3","fogStart":40,"fogEnd":260,
        "skyTop":"#2a5fb0","skyHorizon":"#f2c99a","skyBottom":"#1c3a57","sunSize":0.035,"sunGlow":6}]),
    ent("Sun",[{"type":"Light","lightType":"Directional","color":"#fff1dc","intensity":1.25}],euler=[28,-40,0]),
    ent("Rim",[{"type":"Light","lightType":"Point","color":"#7fd8ff","intensity":2.2,"range":14}],position=[-4,3.5,5]),
    ent("Key",[{"type":"Light","lightType":"Point","color":"#ffb070","intensity":1.6,"range":12}],position=[5,4,-4]),
    ent("Sea",[{"type":"MeshRenderer","mesh":"plane","material":"lit","color":"#1d5f86"}],position=[0,-0.55,0],scale=[60,1,60]),
    ent("Turntable",[{"type":"MeshRenderer","mesh":"cylinder","material":"lit","color":"#2b3440"}],position=[0,-0.45,0],scale=[6,0.2,6],
        children=[ent("Ring",[{"type":"MeshRenderer","mesh":"cylinder","material":"lit","color":"#ff8a1e"}],position=[0,0.3,0],scale=[1.02,0.5,1.02])]),
    ent("CamTarget",[],id="camTarget",position=[0,0.6,0]),
    ent("CarSpawn",[],id="carSpawn",position=[0,-0.2,0],euler=[0,215,0]),
    ent("Turntable",[{"type":"MenuBoatDisplay","spot":"carSpawn"}],id="turntableBoat"),
]
menu=ent("MenuManager",[{"type":"MainMenuHandler",
    "Menus":["main","showroom","exit","levels","settingsPanel","wait","controlsPanel"],
    "loadingScreen":"loading","carSpawnLocation":"carSpawn","buyCarButton":"buy","selectCarButton":"select",
    "currency":"currency","Count_Text":"count","EnemiesHint":"enemiesHint","loadingBar":"loadingBar",
    "notEnoughPanel":"notEnough","notEnoughText":"notEnoughText","notOwnedHint":"notOwned"}],id="menu")
scene={"entities":[menu]+world+[canvas]}
s=json.dumps(scene,indent=1,ensure_ascii=False)
# the SliderMenu bindings target the level panel
s=s.replace('"entity": "slider"','"entity": "canvas"').replace('"entity": "settingsPanel"','"entity": "canvas"')
open(__import__('os').path.join(__import__('os').path.dirname(__file__),'..','..','assets','scenes','MainMenu.json'),'w').write(s+"\n")
print(len(s))
