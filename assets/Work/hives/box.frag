    <rect x="104" y="430" width="30" height="52" rx="6" fill="{{c3}}"/>
    <rect x="316" y="430" width="30" height="52" rx="6" fill="{{c3}}"/>
    <rect x="72" y="414" width="306" height="30" rx="8" fill="{{c2}}"/>
    <rect x="92" y="296" width="266" height="122" rx="10" fill="{{c1}}"/>
    <rect x="92" y="176" width="266" height="122" rx="10" fill="{{c1}}"/>
    <g fill="none" stroke="{{c3}}" stroke-width="5">
      <path d="M110 236 L340 236 M110 356 L340 356"/>
    </g>
    <rect x="190" y="214" width="70" height="18" rx="9" fill="{{c2}}"/>
    <rect x="190" y="334" width="70" height="18" rx="9" fill="{{c2}}"/>
    <path d="M62 186 L225 76 L388 186 Z" fill="{{c2}}"/>
    <rect x="160" y="394" width="130" height="16" rx="8" fill="{{c4}}"/>
    <ellipse cx="140" cy="200" rx="30" ry="9" fill="#ffffff" fill-opacity="0.45" stroke="none"/>
    <ellipse cx="160" cy="144" rx="30" ry="8" transform="rotate(-34 160 144)" fill="#ffffff" fill-opacity="0.45" stroke="none"/>
