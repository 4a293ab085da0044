<path d="M 38 34 L 42 26 L 58 26 L 62 34 Z" fill="#ffffff"/>
<rect x="22" y="33" width="56" height="38" rx="8" fill="#ffffff"/>
<circle cx="50" cy="52" r="12" fill="#3a86ff"/>
<circle cx="46" cy="48" r="3.5" fill="#ffffff" stroke="none"/>
<circle cx="69" cy="41" r="3" fill="#ffcf33" stroke="none"/>
